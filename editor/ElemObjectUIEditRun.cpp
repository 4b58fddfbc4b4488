/*
 * Passes GUI messages between a diagram's components and the editor above it by comparing the
 * level in a message's record with the element's own level. OnGUIMessage handles what comes from
 * above and OnEditInput0 what the components send; both hand messages on through SendDown or
 * SendUp. Panel announcements are kept in containers_, whose active flags later decide which
 * messages deeper levels let through. Attaching at level 0 starts a chain in which AttachInstance,
 * then RunSetup on each level below, introduces the sub-diagrams' editors to the engine instance.
 * That instance has to be held before set-up records go out, and closing drops it together with
 * root_.
 */
#include "ElemObjectUIEditRun.h"

#include <array>
#include <cmath>
#include <cstring>

#include "EditorState.h"
#include "framework/EngineServices.h"
#include "engine/include/TolqMessages.h"
#include "framework/ViewTransform.h"

using namespace tolq::editor;

namespace {
constexpr double kScaleLimit = 1e8;
}

// The order sets the input numbers: the first entry serves input 3, the second input 4.
const OBJ_PROC CElemObjectUIEditRun::kInputs[2] = {ToObjProc(&CElemObjectUIEditRun::IN_EditInput0),
                                                    ToObjProc(&CElemObjectUIEditRun::IN_EditInput1)};

CElemObjectUIEditRun::CElemObjectUIEditRun() { UESet(kInputs, 2); }

CElemObjectUIEditRun::~CElemObjectUIEditRun() = default;

// This constructor adds a reference, while Adopt in HoldInstanceById takes over the one it was
// given. root_ belongs to the instance and is therefore fetched again with each change.
void CElemObjectUIEditRun::HoldInstance(EngineInstance* instance) {
  instance_ = tolq::ComPtr<EngineInstance>(instance);
  root_ = instance_ ? instance_->GetComponent(1) : nullptr;
}

HRESULT CElemObjectUIEditRun::UnpackData() {
  // The run view keeps no raster: an editor record in front is passed over.
  const void* record = nullptr;
  int length = 0;
  // The first call just looks at the record. It is consumed below only if it is an editor record,
  // otherwise it is left for the base class.
  GetDataPtr(&record, &length, false);
  if (EditorRecordVersion(record, length) != 0)
    GetDataPtr(&record, &length, true);
  const HRESULT result = CElemObjectUI::UnpackData();
  // Runs after the base class has unpacked, so that the check sees the loaded transform.
  GuardViewScale();
  return result;
}

void CElemObjectUIEditRun::GuardViewScale() {
  ViewTransform* object = View(SHELL_VIEW).placement.object;
  if (!object)
    return;
  // Absolute values are compared, so mirrored scales count as well. If one scale is too large both
  // are reset: 2.0 and -3e8 become 1.0 and 1.0.
  if (std::fabs(object->m[0][0]) > kScaleLimit || std::fabs(object->m[1][1]) > kScaleLimit) {
    object->m[0][0] = 1.0;
    object->m[1][1] = 1.0;
  }
}

namespace {

// This is -65536, below the range of a 16-bit level, so the "at most one deeper" tests in
// OnGUIMessage fail for it as the equality tests do.
constexpr int kMessageLevelNone = -0x10000;   // no record: matches no level

// The 16-bit message level at the start of the record that vpParam points to.
int MessageLevel(const GUIMESSAGE* msg) {
  if (!msg->vpParam)
    return kMessageLevelNone;
  short level = 0;
  // Copied bytewise because vpParam points to records of different types. From a 32-bit level word
  // this takes the low half, which holds small levels in full.
  std::memcpy(&level, msg->vpParam, sizeof level);
  return level;
}

// One shared transform, set up on first use and handed out by pointer in messages. Receivers must
// not write to it, or later messages would no longer carry the identity.
ViewTransform& IdentityTransform() {
  static ViewTransform identity = [] {
    ViewTransform t{};
    tolq::SetIdentityTransform(&t);
    return t;
  }();
  return identity;
}

int ChildWindowCount(HWND window) {
  int count = 0;
  for (HWND child = window ? GetWindow(window, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT))
    ++count;
  return count;
}

}  // namespace

// True means that the system service was asked, not that it found an instance. Callers that need
// one have to test instance_ as well.
bool CElemObjectUIEditRun::HoldInstanceById(int instanceId) {
  SystemService* system = tolq::GetSystemService();
  if (!system)
    return false;
  EngineInstance* fetched = nullptr;
  system->GetObjectById(instanceId, &fetched);
  instance_ = tolq::ComPtr<EngineInstance>::Adopt(fetched);
  root_ = instance_ ? instance_->GetComponent(1) : nullptr;
  return true;
}

// Without an object part the current transform is returned as it stands, and the result is null
// when the view has no current transform.
ViewTransform* CElemObjectUIEditRun::ComposeView1Transform() {
  ViewPlacement& p = View(SHELL_VIEW).placement;
  if (p.current && p.object) {
    if (p.base)
      tolq::ComposeTransform(p.current, p.base, p.object);
    else
      *p.current = *p.object;
  }
  return p.current;
}

// The transform goes first, so that the components already have it when the change message reaches
// them.
void CElemObjectUIEditRun::SendTransformAndChange(int view, ViewTransform* transform) {
  SendDown(GUIMESSAGE{GUIMSG_BASETRANSFORM, nullptr, view, transform});
  SendDown(GUIMESSAGE{GUIMSG_VIEWCHANGED, nullptr, view, nullptr});
}

void CElemObjectUIEditRun::SendUp(const GUIMESSAGE& msg) {
  // The output takes a writable record, so a copy is sent and changes to it do not reach the
  // caller. Data behind the pointers is still shared.
  GUIMESSAGE copy = msg;
  MessageFromElObj(kEditorOutputUp, &copy, sizeof copy);
}

void CElemObjectUIEditRun::SendDown(const GUIMESSAGE& msg, int renumbered) {
  GUIMESSAGE copy = msg;
  if (renumbered)
    copy.Message = renumbered;
  SendGUIMessage(&copy);
}

void CElemObjectUIEditRun::SendChildRestores(HWND window, void* levelPointer) {
  // Counted once before sending, so the number of messages stays fixed even if a receiver changes
  // the windows. Three child windows give messages with intParam 1, 2 and 3.
  const int count = ChildWindowCount(window);
  for (int j = 1; j <= count; ++j)
    SendDown(GUIMESSAGE{GUIMSG_ZRESTORE, nullptr, j, levelPointer});
}

void CElemObjectUIEditRun::StoreContainer(int index, const GUIMESSAGE* msg) {
  // Without a record the container stored earlier stays.
  if (msg->vpParam)
    std::memcpy(&containers_[index].record, msg->vpParam, sizeof(ContainerRecord));
}

void CElemObjectUIEditRun::ReportViewRecords() {
  // The framework keeps each view's record with the rest of that view's data: a copy of the
  // three in a row is handed up, read before the send returns.
  std::array<ViewPlacement, kViewCount> records{};
  for (int view = 0; view < kViewCount; ++view)
    if (const ViewPlacement* placement = GetPlacement(view))
      records[view] = *placement;
  SendUp(GUIMESSAGE{GUIMSG_VIEWRECORDS2, nullptr, 0, records.data()});
}

void CElemObjectUIEditRun::OnStandardMessage(BSTMESSAGE* msg) {
  switch (msg->Message) {
    case STDMSG_DISPLAYMODE:
      if (GetLevel() == 0 && GetRunMode() == 1)
        SendDown(GUIMESSAGE{GUIMSG_VIEWCHANGED, nullptr, 1, nullptr});
      break;
    case STDMSG_CLOSE:
      instance_.reset();
      // root_ points into the instance just released and must not outlive it.
      root_ = nullptr;
      break;
    case STDMSG_REPORTVIEWS:
      ReportViewRecords();
      break;
    default:
      break;
  }
}

// At level 1, for example, a message of level 1 goes up, one of level 2 goes down and one of level
// 3 is dropped.
void CElemObjectUIEditRun::RouteComponentContainerMessage(GUIMESSAGE* msg) {
  const int messageLevel = MessageLevel(msg);
  const int level = GetLevel();
  if (messageLevel == level) {
    SendUp(*msg);
    return;
  }
  if (messageLevel != level + 1)
    return;
  const bool announces = msg->Message == GUIMSG_CONTAINER1 || msg->Message == GUIMSG_CONTAINER2;
  // The transform is sent ahead of the announcement, so the components have the identity in place
  // when the container reaches them.
  if (announces && level > 0)
    SendDown(GUIMESSAGE{GUIMSG_BASETRANSFORM, nullptr, 1, &IdentityTransform()});
  SendDown(*msg);
  if (msg->Message == GUIMSG_CONTAINER1) {
    // Kept in a member because the message carries its address, which then stays valid after this
    // method returns.
    sentLevel_ = GetLevel();
    SendChildRestores(containers_[0].record.window, &sentLevel_);
  }
}

void CElemObjectUIEditRun::OnEditInput1(void* data) {
  const auto* setup = static_cast<const SetupRecord*>(data);
  // A record for another level or with another message number is ignored.
  if (setup && setup->message == kSetupMessage && setup->level == GetLevel())
    RunSetup(*setup);
}

void CElemObjectUIEditRun::RunSetup(const SetupRecord& setup) {
  // Stored before the checks, so the diagram record is replaced even if the instance cannot be
  // held.
  diagramRecord_ = setup.diagramRecord;
  if (!HoldInstanceById(setup.instanceId) || !instance_ || !diagramRecord_)
    return;
  const ComponentRecord* record = instance_->GetComponent(diagramRecord_->identity);
  if (!record || !record->firstNode)
    return;
  const int enclosing = diagramRecord_->elementId;
  // A result other than 0 means the element was not entered. After a successful entry no path
  // returns early, so LeaveElement below always matches it.
  if (enclosing != 0 && instance_->EnterElement(enclosing) != 0)
    return;
  const int instanceId = instance_->GetId();
  // The list's first node is passed over and the walk starts at its successor.
  for (ComponentNode* node = record->firstNode->next; node; node = node->next) {
    if (node->kind == KIND_DIAGRAM) {
      // The editor one level down receives this in OnEditInput1 and runs the same method, so the
      // set-up reaches every depth: level 1 sends level 2, level 2 sends level 3.
      const SetupRecord below{kSetupMessage, instanceId, setup.level + 1, node};
      instance_->SendToElement(node->elementId, &below);
    } else if (node->kind == KIND_ELEMENTARY) {
      GUIMESSAGE nodeRecord{GUIMSG_NODERECORD, nullptr, instanceId, diagramRecord_};
      instance_->SendGuiToNode(node->elementId, &nodeRecord);
    }
  }
  if (enclosing != 0)
    instance_->LeaveElement();
}

// At its own level the panel becomes active and is reported up, and the components get a fresh
// transform. From one level deeper it goes down again as a container message. Other levels only
// have the container stored.
void CElemObjectUIEditRun::AnnouncePanel(int index, GUIMESSAGE* msg) {
  StoreContainer(index, msg);
  const int messageLevel = MessageLevel(msg);
  const int level = GetLevel();
  const bool first = index == 0;
  if (messageLevel == level) {
    containers_[index].active = true;
    SendUp(*msg);
    SendTransformAndChange(SHELL_VIEW, ComposeView1Transform());
  } else if (messageLevel == level + 1) {
    if (level > 0)
      SendDown(GUIMESSAGE{GUIMSG_BASETRANSFORM, nullptr, SHELL_VIEW,
                          first ? &IdentityTransform() : ComposeView1Transform()});
    SendDown(*msg, first ? GUIMSG_CONTAINER1 : GUIMSG_CONTAINER2);
    if (first) {
      sentLevel_ = GetLevel();
      SendChildRestores(containers_[0].record.window, &sentLevel_);
    }
    if (level == 1) {
      containers_[index].active = true;
      AdoptObjectFlags(first ? kPanel1Flags : kPanel2Flags);
    }
  }
}

// Numbers without a case of their own go down from GUIMSG_COMPONENT_FIRST on and up below it.
void CElemObjectUIEditRun::OnEditInput0(void* data) {
  auto* msg = static_cast<GUIMESSAGE*>(data);
  if (!msg)
    return;
  switch (msg->Message) {
    case GUIMSG_PAINT:
      // A paint request climbs from level to level until level 0 handles it. OnGUIMessage is
      // virtual, so a derived editor's handling applies there.
      if (GetLevel() == 0)
        OnGUIMessage(msg);
      else
        SendUp(*msg);
      break;
    case GUIMSG_COMMAND:
      if (instance_)
        instance_->SendGuiMessage(msg);
      break;
    case GUIMSG_OBJECTFLAGS:
      if (msg->vpParam)
        AdoptObjectFlags(*static_cast<const int*>(msg->vpParam));
      break;
    case GUIMSG_ADOPTWINDOW: {
      HWND window = static_cast<HWND>(msg->vpParam);
      HWND container = GetContainerWindowHandle();
      // At level 0 the window is detached from its parent. Deeper levels put it into their
      // container, except when it is that container, since a window cannot be its own parent.
      if (GetLevel() == 0)
        SetParent(window, nullptr);
      else if (container && container != window)
        SetParent(window, container);
      break;
    }
    case GUIMSG_PANEL1:
      AnnouncePanel(0, msg);
      break;
    case GUIMSG_PANEL2:
      AnnouncePanel(1, msg);
      break;
    case GUIMSG_DIAGRAMREQUEST:
      SendDown(GUIMESSAGE{GUIMSG_DIAGRAMRECORD, nullptr, 0, diagramRecord_});
      break;
    case GUIMSG_DISPLAYON:
    case GUIMSG_DISPLAYOFF:
      SendDown(*msg);
      break;
    case GUIMSG_CONTAINER1:
      StoreContainer(0, msg);
      RouteComponentContainerMessage(msg);
      break;
    case GUIMSG_CONTAINER1CLEAR:
      // Cleared before routing, so that later announcements no longer use the old window.
      containers_[0].record.window = nullptr;
      RouteComponentContainerMessage(msg);
      break;
    case GUIMSG_CONTAINER2:
      StoreContainer(1, msg);
      RouteComponentContainerMessage(msg);
      break;
    case GUIMSG_CONTAINER2CLEAR:
      containers_[1].record.window = nullptr;
      RouteComponentContainerMessage(msg);
      break;
    case GUIMSG_VIEWRECORDS2:
      SendUp(*msg);
      break;
    case GUIMSG_DRAWVIEW1:
      // Here intParam itself carries the level to compare, not a record behind vpParam.
      if (msg->intParam == GetLevel()) {
        SendUp(*msg);
      } else {
        SendDown(GUIMESSAGE{GUIMSG_BASETRANSFORM, nullptr, 1, &IdentityTransform()});
        SendDown(*msg);
      }
      break;
    default:
      if (msg->Message >= GUIMSG_COMPONENT_FIRST)
        SendDown(*msg);
      else
        SendUp(*msg);
      break;
  }
}

void CElemObjectUIEditRun::OnGUIMessage(GUIMESSAGE* msg) {
  const int level = GetLevel();
  const int messageLevel = MessageLevel(msg);
  switch (msg->Message) {
    case GUIMSG_BASETRANSFORM:
      // Without a sender the request concerns one of this element's views. Otherwise pSender
      // points to the id of a single component, which gets the identity transform and a change
      // message of its own.
      if (!msg->pSender) {
        const int view = msg->intParam;
        if (view >= 0 && view < kViewCount)
          SendTransformAndChange(view, View(view).placement.current);
      } else if (instance_) {
        const int elementId = *static_cast<const int*>(msg->pSender);
        GUIMESSAGE transform{GUIMSG_BASETRANSFORM, nullptr, msg->intParam, &IdentityTransform()};
        GUIMESSAGE changed{GUIMSG_VIEWCHANGED, nullptr, msg->intParam, nullptr};
        instance_->SendGuiToNode(elementId, &transform);
        instance_->SendGuiToNode(elementId, &changed);
      }
      break;
    case GUIMSG_VIEWCHANGED:
      SendDown(*msg);
      // With a panel active at level 2, the message is sent a second time after the recomposed
      // transform, so that the components apply the new one.
      if (level == 2 && msg->intParam == SHELL_VIEW && (containers_[0].active || containers_[1].active)) {
        SendDown(GUIMESSAGE{GUIMSG_BASETRANSFORM, nullptr, SHELL_VIEW, ComposeView1Transform()});
        SendDown(*msg);
      }
      break;
    case GUIMSG_ATTACHHOST:
      AttachHost(msg);
      break;
    case GUIMSG_ZRESTORE: {
      const bool active = containers_[0].active;
      // For message level 0, levels 0 and 1 pass it on, and level 2 does so only with its first
      // panel active.
      if (level <= messageLevel + 1 || (level == messageLevel + 2 && active))
        SendDown(*msg);
      if (level == messageLevel + 1 && active) {
        sentLevel_ = GetLevel();
        SendChildRestores(GetContainerWindowHandle(), &sentLevel_);
      }
      break;
    }
    case GUIMSG_TABORDEREND:
      if (level <= 1 || containers_[0].active)
        SendDown(*msg);
      if (level == 0) {
        // Releases any limit on the cursor and ends tracking in view 1, at the outermost level
        // alone.
        ClipCursor(nullptr);
        CancelTracking(1);
      }
      break;
    case GUIMSG_COMMAND:
    case GUIMSG_FORWARD:
      SendDown(*msg);
      break;
    case GUIMSG_DISPLAYON:
      if (level <= messageLevel + 1)
        SendDown(*msg);
      if (level == messageLevel)
        SendChildRestores(containers_[0].record.window, msg->vpParam);
      break;
    case GUIMSG_DISPLAYOFF:
      if (level <= messageLevel + 1)
        SendDown(*msg);
      break;
    case GUIMSG_CONTAINER1:
      if (msg->pSender) {
        // A component that asks by its id is answered directly, and only if a container window is
        // known.
        if (containers_[0].record.window && instance_) {
          GUIMESSAGE announce{GUIMSG_CONTAINER1, nullptr, 1, &containers_[0].record};
          instance_->SendGuiToNode(*static_cast<const int*>(msg->pSender), &announce);
        }
      } else if (messageLevel == level) {
        SendDown(*msg);
      } else if (messageLevel == level - 1) {
        // One level below the announcing one, the container message goes on under its panel
        // number. The other three container messages below follow the same rule.
        SendDown(*msg, GUIMSG_PANEL1);
      }
      break;
    case GUIMSG_CONTAINER1CLEAR:
    case GUIMSG_CONTAINER2:
    case GUIMSG_CONTAINER2CLEAR: {
      const int oneUp = msg->Message == GUIMSG_CONTAINER1CLEAR ? GUIMSG_PANEL1CLEAR
                        : msg->Message == GUIMSG_CONTAINER2    ? GUIMSG_PANEL2
                                                               : GUIMSG_PANEL2CLEAR;
      if (messageLevel == level)
        SendDown(*msg);
      else if (messageLevel == level - 1)
        SendDown(*msg, oneUp);
      break;
    }
    case GUIMSG_ZORDER:
    case GUIMSG_BADGES:
      if (level <= 1 || containers_[0].active)
        SendDown(*msg);
      break;
    case GUIMSG_DRAWVIEW1:
      // With intParam 2, levels 1 and 2 pass the message on.
      if (level == msg->intParam - 1 || level == msg->intParam)
        SendDown(*msg);
      break;
    case GUIMSG_FORWARDLEVEL2:
      if (level == 2)
        SendDown(*msg);
      break;
    default:
      if (msg->Message >= GUIMSG_COMPONENT_FIRST)
        SendDown(*msg);
      break;
  }
}

void CElemObjectUIEditRun::AttachHost(GUIMESSAGE* msg) {
  // The record reaches the components only after the instance has been taken over here.
  if (AttachInstance(msg))
    SendDown(*msg);
}

bool CElemObjectUIEditRun::AttachInstance(const GUIMESSAGE* msg) {
  if (!HoldInstanceById(msg->intParam))
    return false;
  // Only the outermost editor starts the set-up chain; deeper ones wait for the record it sends.
  if (GetLevel() == 0 && root_) {
    diagramRecord_ = root_->boundary;
    // instance_ is tested on each round, because the loop sends through it and a receiver may
    // cause it to be released.
    for (ComponentNode* node = root_->firstNode; node && instance_; node = node->next) {
      if (node->kind != KIND_DIAGRAM)
        continue;
      const SetupRecord setup{kSetupMessage, msg->intParam, 1, node};
      instance_->SendToElement(node->elementId, &setup);
    }
  }
  return true;
}

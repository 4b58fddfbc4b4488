// The ActiveX container a user places on a diagram (type 5): it hosts the chosen control in
// the user-interface view and rebuilds itself as a component whose inside holds one control
// handler and one ID mapper per pin of the members chosen, so that values at its inputs call
// the control and results and events leave on its outputs.
//
// State: record 1 (ContainerRecord), record 2 (the saved description, or 4 zero bytes), then
// the saved control properties and the framework's sections.
//
// Pins: the framework's inputs 0-2 and outputs 0 and 1, then the generated ones of its inside
// (inputs from 4, outputs from 2).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "ContainerPins.h"
#include "ControlDescription.h"
#include "ControlHandler.h"
#include "ElemObjectUIOcx.h"
#include "base/Handles.h"
#include "engine/include/TolqEngine.h"

namespace tolq::axc {

struct ContainerRecord {  // record 1, 24 bytes
  char version[16];
  int32_t configured;
  int32_t reserved;
};
static_assert(sizeof(ContainerRecord) == 24 && offsetof(ContainerRecord, configured) == 16 &&
              offsetof(ContainerRecord, reserved) == 20);

class CActiveXContainer : public CElemObjectUIOcx, public ControlHandlerHost {
 public:
  // The area of the control and of a container without one.
  static constexpr int kControlSize = 200;
  static constexpr int kPickId = 1;

  CActiveXContainer();
  ~CActiveXContainer() override;
  CActiveXContainer(const CActiveXContainer&) = delete;
  CActiveXContainer& operator=(const CActiveXContainer&) = delete;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void OnCreateWindow() override;
  int InstallEventHandlers() override;
  HRESULT STDMETHODCALLTYPE FireEvent(DISPID id, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                      UINT* argError) override;
  void SetControlHandler(CControlHandler* handler) override { handler_ = handler; }

  // The menu commands.
  void ChooseAndDescribeControl();
  void ChooseInterface();
  void ShowControlProperties();
  void ShowControlHelp();

  // Rebuilds the inside from the chosen members: false without the component's record in
  // its diagram or without a copy of its inside.
  virtual bool Rebuild();

  bool IsConfigured() const { return record_.configured != 0; }
  void SetConfigured() { record_.configured = 1; }
  OcxControlDescription& Description() { return description_; }
  const std::string& HelpFile() const { return helpFile_; }
  CControlHandler* Handler() const { return CControlHandler::IsLive(handler_) ? handler_ : nullptr; }
  EngineInstance* KeptDiagram() const { return diagram_.get(); }

 protected:
  // Sends on the GUI output (the rebuild's requests, the binding and the replacement).
  virtual int SendGui(GUIMESSAGE* msg) { return SendGUIMessage(msg); }

 private:
  void Attach(int instanceId);
  void CreateAndBindControl();
  void BindControl(const RECT& rect);
  void ReadHelpFile();
  void OfferEmptyArea();

  // The steps of Rebuild.
  bool PrepareInside(const ComponentNode& component);
  void BuildInside(const ContainerPlan& plan);
  void MakeSymbol(const ContainerPlan& plan);
  void CommitRebuild(ComponentNode& component);

  ContainerRecord record_{};
  ComponentNode* diagramRecord_ = nullptr;  // the engine's, not owned
  tolq::ComPtr<EngineInstance> inner_;
  tolq::ComPtr<EngineInstance> diagram_;
  OcxControlDescription description_;
  CControlHandler* handler_ = nullptr;  // asked through CControlHandler::IsLive before use
  std::string helpFile_;
};

}  // namespace tolq::axc

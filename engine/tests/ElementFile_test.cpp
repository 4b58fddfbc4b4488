// Element and component files from text descriptions: what the parser accepts and where it
// stops, and what the written file holds when the engine loads it back (the editor, the
// element, the diagram's pins and the wires from each own pin to the element's).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DiagramFile.h"
#include "ElementFile.h"
#include "EngineFixture.h"

namespace tolq::engine::testing {
namespace {

// The trailing newline makes this a complete description line, ready to be joined between a name
// line and a type line. The id must match testlib::CLSID_RecordingLibrary, which the tests below
// compare against after parsing and after loading.
constexpr char kRecorderClass[] = "library {6F0D7A53-2C41-4C8E-9E0B-5A1D2E7C9B31}\n";

TEST(ElementDescription, LinesAreCheckedAndTheFirstWrongOneNamed) {
  const std::string head = std::string("name Z\xC3\xA4hler\n") + kRecorderClass + "type 1\n";
  struct Case {
    const char* what;
    std::string text;
    int line;  // 0: accepted
  } cases[] = {
      {"the three needed keys", head, 0},
      {"comments, empty lines, spaces, CR LF",
       "# a comment\r\n\r\n  name   X  \r\n" + std::string(kRecorderClass) + "type 0x10\r\n", 0},
      {"every key", head + "class views\nkind component\nflags 0x40\ninput 3 Wert A\noutput 4\n", 0},
      {"unknown key", head + "colour red\n", 4},
      {"library without braces", "name X\nlibrary 6F0D7A53-2C41-4C8E-9E0B-5A1D2E7C9B31\ntype 1\n", 2},
      {"library with a bad digit", "name X\nlibrary {6F0D7A53-2C41-4C8E-9E0B-5A1D2E7C9B3G}\ntype 1\n", 2},
      {"type not a number", head + "type one\n", 4},
      {"type beyond an int", head + "type 4294967296\n", 4},
      {"class unknown", head + "class window\n", 4},
      {"kind unknown", head + "kind program\n", 4},
      {"pin without a positive format", head + "input 0 Wert\n", 4},
      {"pin format negative", head + "output -2 Std\n", 4},
      {"pin name outside Windows-1252", head + "input 3 \xCE\xA9\n", 4},
      {"name not UTF-8", std::string("name \xFF\n") + kRecorderClass + "type 1\n", 1},
      {"empty name", std::string("name\n") + kRecorderClass + "type 1\n", 1},
      {"no type", std::string("name X\n") + kRecorderClass, 3},
      {"empty text", "", 2},
      {"symbol with caption", head + "symbol 80 24 Eingabefeld 2\n", 0},
      {"symbol without caption", head + "symbol 1 256\n", 0},
      {"symbol without height", head + "symbol 80\n", 4},
      {"symbol of width 0", head + "symbol 0 24 A\n", 4},
      {"symbol taller than 256", head + "symbol 80 257 A\n", 4},
      {"symbol caption outside Windows-1252", head + "symbol 80 24 \xCE\xA9\n", 4},
      {"tooltip", head + "tooltip Schaltfl\xC3\xA4" "che 2\n", 0},
      {"empty tooltip", head + "tooltip\n", 4},
      {"tooltip outside Windows-1252", head + "tooltip \xCE\xA9\n", 4},
      {"pin orders", head + "input 3 a\ninner-input 2 b\ninput 2 c\noutput 3 d\ninput-order 3 1\noutput-order 1\n", 0},
      {"order without numbers", head + "input-order\n", 4},
      {"order number 0", head + "output-order 0\n", 4},
      {"order naming a pin twice", head + "input 3 a\ninput 2 b\ninput-order 1 1\n", 7},
      {"order leaving a shown pin out", head + "input 3 a\ninput 2 b\ninput-order 2\n", 7},
      {"order naming an inner pin", head + "input 3 a\ninner-input 2 b\ninput-order 1 2\n", 7},
      {"order beyond the pins", head + "output 3 a\noutput-order 1 2\n", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh description for each case keeps pins and orders of an earlier text out of the next
    // one.
    ElementDescription d;
    std::string error;
    EXPECT_EQ(ParseElementDescription(c.text, &d, &error), c.line) << error;
    // The message has to agree with the return value: filled for a refused text, empty for an
    // accepted one.
    EXPECT_EQ(error.empty(), c.line == 0);
  }

  ElementDescription d;
  // The error pointer may be null when the caller wants no message. The literal is split before
  // the "e" because a hex escape takes in every hex digit that follows, so "\x9F" and "e" would
  // otherwise run together.
  ASSERT_EQ(ParseElementDescription(head + "class views\ninput 3 Wert A\noutput 4 Gr\xC3\xB6\xC3\x9F" "e\nflags 0x40\n", &d, nullptr), 0);
  EXPECT_EQ(d.name, "Z\xE4hler");  // stored in Windows-1252
  EXPECT_TRUE(IsEqualGUID(d.library, testlib::CLSID_RecordingLibrary));
  EXPECT_EQ(d.type, 1);
  EXPECT_EQ(d.elementClass, ElementClass::kViews);
  EXPECT_EQ(d.flags, 0x40);
  ASSERT_EQ(d.inputs.size(), 1u);
  EXPECT_EQ(d.inputs[0].format, FORMAT_INTEGER);
  // The name of a pin is the rest of the line after the format, inner spaces included.
  EXPECT_EQ(d.inputs[0].name, "Wert A");
  ASSERT_EQ(d.outputs.size(), 1u);
  EXPECT_EQ(d.outputs[0].name, "Gr\xF6\xDF" "e");
}

// Collects the formats in pin order, so one comparison checks the number of pins, their kinds and
// their positions together.
std::vector<int> Formats(const PinTable& t) {
  std::vector<int> formats;
  for (int i = 0; i < t.count; ++i)
    formats.push_back(t.pins[i].format);
  return formats;
}

// Turns a missing name table or a missing entry into "", so a lost name shows up as a plain string
// mismatch. The index isn't checked here; callers pass one that lies within the pin table.
const char* NameOr(char* const* names, int i) { return names && names[i] ? names[i] : ""; }

// The written image, loaded back by the engine with the libraries at hand.
TEST_F(EngineTest, ElementFilesHoldTheEditorTheElementAndItsPinsWiredThrough) {
  struct Case {
    const char* what;
    const char* lines;
    std::uint32_t kind;
    // Expected on the boundary of the file, not on the element inside it. Both element files carry
    // TYPEFLAG_SINGLEELEMENT, the component file carries no flags at all.
    int flags;
    // Index of the first described pin, which equals the number of generic pins before it. An
    // element with views has one generic pin more on each side than a plain one: 3 and 2 against 2
    // and 1.
    int firstOwnInput;   // of the element
    int firstOwnOutput;
  } cases[] = {
      {"element file, element with views", "class views\n", kFileKindElement, TYPEFLAG_SINGLEELEMENT, 3, 2},
      {"element file, plain element", "class plain\nflags 0x40\n", kFileKindElement,
       TYPEFLAG_SINGLEELEMENT | TYPEFLAG_ONEINHIERARCHY, 2, 1},
      {"component file", "class views\nkind component\n", kFileKindComponent, 0, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = std::string("name Rechner\n") + kRecorderClass +
                             "type 2\ninput 3 a\ninput 2 b\noutput 3 Summe\n" + c.lines;
    ElementDescription d;
    ASSERT_EQ(ParseElementDescription(text, &d, nullptr), 0);
    std::vector<std::uint8_t> image;
    ASSERT_EQ(MakeElementFileImage(d, &image), ENGINE_OK);

    // The kind is read from the image itself, separately from loading it as a diagram.
    FileImage file;
    ASSERT_EQ(file.Open(image), ENGINE_OK);
    EXPECT_EQ(file.Kind(), c.kind);
    Instance* loaded = nullptr;
    ASSERT_EQ(LoadDiagramImage(image, "Rechner.gec", KeyCheck::kIgnoreKey, &loaded), ENGINE_OK);
    Diagram& top = loaded->top();
    // Must be an ASSERT, as the next lines index both elements: the editor comes first, the
    // described element second.
    ASSERT_EQ(top.elements.size(), 2u);
    const Element& editor = *top.elements[0];
    const Element& element = *top.elements[1];
    EXPECT_EQ(editor.id, 1);
    EXPECT_TRUE(IsEqualGUID(editor.libraryClsid, CLSID_DiagramEditor));
    EXPECT_TRUE(IsEqualGUID(element.libraryClsid, testlib::CLSID_RecordingLibrary));
    EXPECT_EQ(element.typeNumber, 2);
    EXPECT_FALSE(element.placeholder);
    EXPECT_TRUE(element.state.empty());

    const TypeDescriptor& boundary = *top.boundaryRecords.descriptor();
    EXPECT_EQ(boundary.flags, c.flags);
    EXPECT_STREQ(boundary.names->name, "Rechner");
    // On the boundary tableB holds the inputs and tableA the outputs, the reverse of an element's
    // own tables, where tableA holds the inputs. Four generic inputs come first, so the described
    // ones start at 4; two generic outputs put the described one at 2.
    EXPECT_EQ(Formats(boundary.tableB), (std::vector<int>{FORMAT_RESET, FORMAT_BSTMESSAGE, FORMAT_GUIMESSAGE,
                                                          FORMAT_EDITOR_SETUP, FORMAT_INTEGER, FORMAT_FLOAT}));
    EXPECT_EQ(Formats(boundary.tableA), (std::vector<int>{FORMAT_BSTMESSAGE, FORMAT_GUIMESSAGE, FORMAT_INTEGER}));
    EXPECT_STREQ(NameOr(boundary.names->tableBNames, 4), "a");
    EXPECT_STREQ(NameOr(boundary.names->tableBNames, 5), "b");
    EXPECT_STREQ(NameOr(boundary.names->tableANames, 2), "Summe");
    // The described pins spread along their side: two inputs at a third and two thirds.
    EXPECT_DOUBLE_EQ(boundary.tableB.pins[4].y, 1.0 / 3);
    EXPECT_DOUBLE_EQ(boundary.tableB.pins[5].y, 2.0 / 3);
    // Pin k of n, counted from 1, sits at k / (n + 1), so a single output lands in the middle.
    EXPECT_DOUBLE_EQ(boundary.tableA.pins[2].y, 0.5);
    // Inputs on the left of the face, outputs on the right.
    for (int i = 0; i < boundary.tableB.count; ++i) {
      EXPECT_EQ(boundary.tableB.pins[i].side, PINSIDE_LEFT) << "input " << i;
      EXPECT_DOUBLE_EQ(boundary.tableB.pins[i].x, 0.0) << "input " << i;
    }
    for (int i = 0; i < boundary.tableA.count; ++i) {
      EXPECT_EQ(boundary.tableA.pins[i].side, PINSIDE_RIGHT) << "output " << i;
      EXPECT_DOUBLE_EQ(boundary.tableA.pins[i].x, 1.0) << "output " << i;
    }
    const TypeDescriptor& own = *element.records->descriptor();
    // Generic pins plus described ones: with views 3 + 2 inputs and 2 + 1 outputs, for the plain
    // element 2 + 2 and 1 + 1.
    EXPECT_EQ(own.tableA.count, c.firstOwnInput + 2);
    EXPECT_EQ(own.tableB.count, c.firstOwnOutput + 1);
    EXPECT_EQ(own.tableA.pins[c.firstOwnInput + 1].format, FORMAT_FLOAT);
    EXPECT_STREQ(NameOr(own.names->tableANames, c.firstOwnInput), "a");

    const int e = element.id;
    // Id 0 stands for the boundary of the diagram. As a source its pin number counts in the
    // boundary's tableB, as a destination in its tableA. With views, input "a" therefore runs from
    // 0:4 to e:3 and "Summe" from e:2 to 0:2.
    struct Expected {
      int src, srcPin, dst, dstPin;
    } wires[] = {
        {0, 4, e, c.firstOwnInput},
        {0, 5, e, c.firstOwnInput + 1},
        {e, c.firstOwnOutput, 0, 2},
        {0, 0, e, 0},  // the generic ones, as the editor wires a placed element
        {0, 1, e, 1},
        {e, 0, 0, 0},
    };
    for (const Expected& w : wires)
      EXPECT_EQ(loaded->GetConnectionInfo(w.src, w.srcPin, w.dst, w.dstPin, nullptr), ENGINE_OK)
          << w.src << ':' << w.srcPin << " -> " << w.dst << ':' << w.dstPin;
    // Loading a written file must not by itself leave the diagram marked as changed.
    EXPECT_EQ(loaded->IsModified(), 0);
    // Comes last because top, editor, element, boundary and own all refer into the loaded
    // instance.
    loaded->Release();
  }
}

// With an order the component's pins follow it, each wired to the own pin it names.
TEST_F(EngineTest, ElementFilesWireTheComponentsPinsInTheDescribedOrder) {
  // Order numbers count the described pins from 1. "3 1 2" puts c, a, b on boundary inputs 4, 5,
  // 6, and "2 1" puts y, x on outputs 2 and 3. Each pin has a format unlike its neighbours', so a
  // wrong order shows in the format lists too.
  const std::string text = std::string("name Rechner\n") + kRecorderClass +
                           "type 2\nclass views\nkind component\ninput 3 a\ninput 2 b\ninput 4 c\noutput 3 x\noutput 1 y\n"
                           "input-order 3 1 2\noutput-order 2 1\nouter-input 1 p\nouter-output 4 q\n";
  ElementDescription d;
  ASSERT_EQ(ParseElementDescription(text, &d, nullptr), 0);
  std::vector<std::uint8_t> image;
  ASSERT_EQ(MakeElementFileImage(d, &image), ENGINE_OK);
  Instance* loaded = nullptr;
  ASSERT_EQ(LoadDiagramImage(image, "Rechner.gec", KeyCheck::kIgnoreKey, &loaded), ENGINE_OK);
  const TypeDescriptor& boundary = *loaded->top().boundaryRecords.descriptor();
  EXPECT_EQ(Formats(boundary.tableB), (std::vector<int>{FORMAT_RESET, FORMAT_BSTMESSAGE, FORMAT_GUIMESSAGE,
                                                        FORMAT_EDITOR_SETUP, FORMAT_STRING, FORMAT_INTEGER,
                                                        FORMAT_FLOAT, FORMAT_BOOL}));
  EXPECT_EQ(Formats(boundary.tableA), (std::vector<int>{FORMAT_BSTMESSAGE, FORMAT_GUIMESSAGE, FORMAT_BOOL,
                                                        FORMAT_INTEGER, FORMAT_STRING}));
  EXPECT_STREQ(NameOr(boundary.names->tableBNames, 4), "c");
  EXPECT_STREQ(NameOr(boundary.names->tableANames, 2), "y");
  // The outer pins come last, named, and nothing inside is wired to them.
  EXPECT_STREQ(NameOr(boundary.names->tableBNames, 7), "p");
  EXPECT_STREQ(NameOr(boundary.names->tableANames, 4), "q");
  // Input 7 is "p" and output 4 is "q". The boundary's inputs are sources and its outputs
  // destinations, hence the different ends tested.
  for (const auto& wire : loaded->top().wires)
    EXPECT_FALSE((wire.srcId == 0 && wire.srcPin == 7) || (wire.dstId == 0 && wire.dstPin == 4))
        << wire.srcId << ':' << wire.srcPin << " -> " << wire.dstId << ':' << wire.dstPin;
  const int e = loaded->top().elements[1]->id;
  constexpr int kOwnInput = 3, kOwnOutput = 2;  // the first own pins of an element with views
  // Only the boundary is reordered; the element keeps its pins as described, with a, b, c at 3, 4,
  // 5 and x, y at 2, 3. So boundary input 4, which is "c", leads to own pin 5, and own output 3,
  // "y", leads to boundary output 2.
  struct Expected {
    int src, srcPin, dst, dstPin;
  } wires[] = {
      {0, 4, e, kOwnInput + 2}, {0, 5, e, kOwnInput}, {0, 6, e, kOwnInput + 1},
      {e, kOwnOutput + 1, 0, 2}, {e, kOwnOutput, 0, 3},
  };
  for (const Expected& w : wires)
    EXPECT_EQ(loaded->GetConnectionInfo(w.src, w.srcPin, w.dst, w.dstPin, nullptr), ENGINE_OK)
        << w.src << ':' << w.srcPin << " -> " << w.dst << ':' << w.dstPin;
  loaded->Release();
}

// A described symbol, drawn by the writer, is the symbol of the placed component: the
// diagram's own symbol record carries its size and image; without one there is none.
// The tooltip is the name a user sees of the component and of its element; the type stays
// the one of the name, so that diagrams holding the component still find it.
TEST_F(EngineTest, ElementFilesShowTheirTooltipAndKeepTheTypeOfTheirName) {
  // Holds copies, because the names and the type are compared after the instances they came from
  // have been released.
  struct Shown {
    std::string component, element;
    GUID type{};
  };
  // Returns nothing and fills its argument instead, since the ASSERT macros can only be used in
  // functions returning void.
  auto make = [](const std::string& lines, Shown* shown) {
    ElementDescription d;
    ASSERT_EQ(ParseElementDescription(std::string("name CommandButton\n") + kRecorderClass + "type 20\n" + lines, &d,
                                      nullptr),
              0);
    std::vector<std::uint8_t> image;
    ASSERT_EQ(MakeElementFileImage(d, &image), ENGINE_OK);
    Instance* loaded = nullptr;
    ASSERT_EQ(LoadDiagramImage(image, "CommandButton.gec", KeyCheck::kIgnoreKey, &loaded), ENGINE_OK);
    Diagram& top = loaded->top();
    shown->component = top.boundaryRecords.names()->name;
    shown->element = top.elements[1]->records->names()->name;
    shown->type = top.typeId;
    loaded->Release();
  };
  Shown plain, german;
  // A failed ASSERT inside make leaves only the lambda; this wrapper ends the test as well, before
  // half-filled results are compared.
  ASSERT_NO_FATAL_FAILURE(make("", &plain));
  ASSERT_NO_FATAL_FAILURE(make("tooltip Schaltfl\xC3\xA4" "che\n", &german));
  EXPECT_EQ(plain.component, "CommandButton");
  EXPECT_EQ(plain.element, "CommandButton");
  EXPECT_EQ(german.component, "Schaltfl\xE4" "che");
  EXPECT_EQ(german.element, "Schaltfl\xE4" "che");
  // The two descriptions differ in the tooltip alone, so equal types show that it has no part in
  // forming the type.
  EXPECT_TRUE(IsEqualGUID(plain.type, german.type));
}

// Parsing yields the size and caption of the symbol, while the image bytes are put into the
// description by the caller before the file is made.
TEST_F(EngineTest, ElementFilesCarryTheDrawnSymbol) {
  const std::string text = std::string("name Rechner\n") + kRecorderClass + "type 2\nsymbol 3 2 R\n";
  ElementDescription d;
  ASSERT_EQ(ParseElementDescription(text, &d, nullptr), 0);
  EXPECT_EQ(d.symbol.caption, "R");
  // Seven arbitrary bytes rather than a real 3 by 2 picture: they only have to come back
  // unchanged.
  const std::vector<std::uint8_t> drawn = {'B', 'M', 1, 2, 3, 4, 5};
  for (const bool withImage : {true, false}) {
    SCOPED_TRACE(withImage);
    // Assigned on both passes because d is shared between them; the second pass has to clear the
    // bytes left by the first.
    d.symbol.image = withImage ? drawn : std::vector<std::uint8_t>{};
    std::vector<std::uint8_t> image;
    ASSERT_EQ(MakeElementFileImage(d, &image), ENGINE_OK);
    Instance* loaded = nullptr;
    ASSERT_EQ(LoadDiagramImage(image, "Rechner.gec", KeyCheck::kIgnoreKey, &loaded), ENGINE_OK);
    const SymbolRecord& symbol = *loaded->top().boundaryRecords.symbol();
    if (withImage) {
      EXPECT_EQ(symbol.width, 3);
      EXPECT_EQ(symbol.height, 2);
      EXPECT_EQ(std::vector<std::uint8_t>(symbol.image, symbol.image + symbol.imageSize), drawn);
    } else {
      // A description that gives a symbol size but no image still makes a loadable file, and its
      // symbol record then has an image size of 0.
      EXPECT_EQ(symbol.imageSize, 0);
    }
    loaded->Release();
  }
}

}  // namespace
}  // namespace tolq::engine::testing

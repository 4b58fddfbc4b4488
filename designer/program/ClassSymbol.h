// The symbol of the class selected in the designer: a diagram whose root is the class's symbol
// and which holds one component view element listing the class's I/O functions, each wired to
// its pin. At most one symbol diagram is open; it is shown maximised in the MDI client.
//
// While it is open every function reference carries the positions of its pins and connectors:
// for the input side the view's output connector and the root's input pin, for the output side
// the view's input connector and the root's output pin (-1: none).
#pragma once
#include <windows.h>

#include <string>

#include "DllDesc.h"
#include "ide/core/DocumentRecord.h"

namespace tolq::designer {

// Nodes of the symbol diagram.
inline constexpr int kSymbolRootNode = 0;
inline constexpr int kSymbolViewNode = 2;

// What the symbol's raster value (ViewCommand 14) and the restriction mask (ViewCommand 7) hold.
inline constexpr std::int32_t kSymbolRestrictions = 0x16005001;
inline constexpr int kRasterStepShift = 16;
inline constexpr std::int32_t kRasterSymbolStep = 1;

// Which of a reference's connector pair is which: the view's connector first, the root's pin second.
inline std::int32_t& ViewConnector(CFuncRef::ConnectorPair& pair) { return pair.first; }
inline std::int32_t& RootPin(CFuncRef::ConnectorPair& pair) { return pair.second; }

// The program directory's "ModanDesigner\modandesigner.wvr" and "ModanDesigner\noname.wvr";
// empty without a system service.
std::string ViewTemplatePath();
std::string SymbolDiagramPath();

// Opens the class's symbol diagram in a maximised MDI window (closing an open one first).
void ShowClassSymbol(CDllDesc& doc, CElemDesc& cls);
// Registers the document's formats with the symbol's instance, binds the view element to the
// class and lays the symbol out.
void BindClassView(CDllDesc& doc, CElemDesc& cls);
// A type made while the symbol is open registers its format with the symbol's instance at once,
// so that a pin can carry it before the symbol is bound again. Nothing without an open symbol.
void RegisterSymbolFormat(CDllDesc& doc, CTypDesc& type);
// A pin and a connector per function reference of the class, made or brought up to date.
void LayoutClassSymbol(DocumentRecord* record, CDllDesc& doc, CElemDesc& cls);
// The component at node `node` and the boundary of its own diagram take each other's tables,
// mirrored, each grown by one entry. False when a record is missing or damaged.
bool MirrorViewTables(DocumentRecord* record, int node);
// The keyboard's way to the component view's menu: in the symbol diagram's window `window`,
// the right button is pressed on the list's first line, with the cursor put there so that the
// menu stands by the line. False when the window is not the symbol's or it shows no list.
bool OpenViewMenuByKeyboard(HWND window);
// Closes the open symbol diagram: true when closed or none was open.
bool CloseClassSymbol();
// The open symbol diagram's record, or null.
DocumentRecord* SymbolDocument();

// Smaller operations of the layout.
void SizeSymbolDiagram(DocumentRecord* record, const RECT& client);
void SetSymbolPinRaster(DocumentRecord* record, std::int32_t value);
// The raster value of a class's pin raster step.
inline std::int32_t SymbolRasterValue(std::int16_t step) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(step)) << kRasterStepShift) +
         kRasterSymbolStep;
}

}  // namespace tolq::designer

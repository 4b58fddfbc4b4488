/*
 * Composes the row texts from the fields of the record alone, without changing it.
 */
#include "designer/program/PanelRows.h"

namespace tolq::designer {

std::string TypeRowText(const CTypDesc& type) {
  std::string text = type.typeName + " (" + type.comment + ")";
  // The order of the tests decides: a type with both the enumeration and the array bit reads
  // [Enumeration], and the id counts only when none of the four bits is set.
  if (type.formatFlags & kFormatEnum)
    text += " [Enumeration]";
  else if (type.formatFlags & kFormatArray)
    text += " [Array]";
  else if (type.formatFlags & kFormatTensor)
    text += " [Tensor]";
  else if (type.formatFlags & kFormatUnion)
    text += " [Union]";
  else if (type.id > kLastStandardFormatId)
    text += " [Struktur]";
  return text;
}

std::string ClassRowText(const CElemDesc& cls, ControlBracket bracket) {
  if (!cls.ocxControl)
    return cls.className;
  return cls.className + " [" + cls.ocxControl->name + (bracket == ControlBracket::kAfterEdit ? " ]" : "]");
}

}  // namespace tolq::designer

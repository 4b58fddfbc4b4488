/*
 * Decides whether a class's component file is refused, deleted, kept or built.
 * PrepareComponentFile tests in a fixed order and the first match wins; the sole change it makes
 * on disk is deleting an abstract class's file.
 */
#include "ComponentFiles.h"

#include <windows.h>

#include "GeneratedFiles.h"
#include "designer/model/DocumentNames.h"

namespace tolq::designer::compile {

using generate::FileExists;

std::string ComponentFilePath(const CDllDesc& doc, const CElemDesc& cls) {
  return generate::JoinPath(doc.GetFolder(CDllDesc::Folder::kComponent), cls.componentFileName + kComponentFileExtension);
}

ComponentFileStep PrepareComponentFile(const CDllDesc& doc, const CElemDesc& cls, bool onlyIfChanged,
                                       DesignerLog& log) {
  if (cls.id <= 0)
    return ComponentFileStep::kNothing;
  // Has to precede the path, which DeleteFileA may receive below.
  if (!IsPlainFileName(cls.componentFileName)) {
    log.Message("Modan %s nicht erzeugt: kein einfacher Dateiname", cls.componentFileName.c_str());
    return ComponentFileStep::kRefused;
  }
  const std::string path = ComponentFilePath(doc, cls);
  log.Message("Erzeuge Modan %s", path.c_str());
  if (cls.flags & kClassAbstract) {
    log.Message("Die Modan-Klasse wurde als abstrakt definiert => es gibt keine einfügbare Modan");
    if (FileExists(path))
      DeleteFileA(path.c_str());
    return ComponentFileStep::kDeleted;
  }
  // Skipping needs all three conditions: a marked class, a full run or a missing file each lead to
  // a build.
  if (!(cls.flags & kClassComponentFile) && onlyIfChanged && FileExists(path)) {
    log.Message("Die Modan wurde nicht verändert, deshalb wird sie nicht neu erzeugt");
    return ComponentFileStep::kUnchanged;
  }
  return ComponentFileStep::kBuild;
}

}  // namespace tolq::designer::compile

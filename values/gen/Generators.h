// The generator classes of TolqGen. Each rebuilds its container when its settings are
// confirmed. The ones below carry only what the library needs to create them: their
// context menu.
#pragma once
#include "GenRes.h"
#include "Generator.h"
#include "Case.h"
#include "Collector.h"
#include "Converters.h"
#include "Distributors.h"
#include "FormatSize.h"
#include "IfElse.h"
#include "Memory.h"
#include "StateMemory.h"

namespace tolq::gen {

// A generator whose context menu is the menu resource `kMenuId` (0: none).
template <int kMenuId>
class CMenuGenerator : public CGenerator {
 public:
  static constexpr int kMenu = kMenuId;
  ~CMenuGenerator() override = default;
};

class CGeneratorSplitter final : public CMenuGenerator<IDM_GEN_SPLITTER> {};
class CGeneratorSequencer final : public CMenuGenerator<IDM_GEN_SEQUENCER> {};
class CGeneratorEnqueuer final : public CMenuGenerator<IDM_GEN_ENQUEUER> {};
class CGeneratorKreuzverteiler final : public CMenuGenerator<IDM_GEN_KREUZVERTEILER> {};

}  // namespace tolq::gen

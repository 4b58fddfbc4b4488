// The generator classes of TolqGen. Each rebuilds its container when its settings are
// confirmed; here they carry what the library needs to create them: their context menu.
// Their settings, pages and generation steps are added class by class.
#pragma once
#include "GenRes.h"
#include "Generator.h"

namespace tolq::gen {

// A generator whose context menu is the menu resource `kMenuId` (0: none).
template <int kMenuId>
class CMenuGenerator : public CGenerator {
 public:
  static constexpr int kMenu = kMenuId;
  ~CMenuGenerator() override = default;
};

class CGeneratorCollector final : public CMenuGenerator<IDM_GEN_COLLECTOR> {};
class CGeneratorSplitter final : public CMenuGenerator<IDM_GEN_SPLITTER> {};
class CGeneratorSequencer final : public CMenuGenerator<IDM_GEN_SEQUENCER> {};
class CGeneratorEnqueuer final : public CMenuGenerator<IDM_GEN_ENQUEUER> {};
class CGeneratorDistributor final : public CMenuGenerator<IDM_GEN_DISTRIBUTOR> {};
class CGeneratorCase final : public CMenuGenerator<IDM_GEN_CASE> {};
class CGeneratorDistributorSimple final : public CMenuGenerator<IDM_GEN_DISTRIBUTOR> {};
class CGeneratorConvToImpuls final : public CMenuGenerator<IDM_GEN_CONV_TO_IMPULS> {};
class CGeneratorStateMem final : public CMenuGenerator<IDM_GEN_STATE_MEM> {};
class CGeneratorIfElse final : public CMenuGenerator<IDM_GEN_IF_ELSE> {};
class CGeneratorCaseControl final : public CMenuGenerator<IDM_GEN_CASE_CONTROL> {};
class CGeneratorFormatSize final : public CMenuGenerator<IDM_GEN_FORMAT_SIZE> {};
class CGeneratorKreuzverteiler final : public CMenuGenerator<IDM_GEN_KREUZVERTEILER> {};
class CGeneratorMemory2 final : public CMenuGenerator<IDM_GEN_MEMORY2> {};
class CGeneratorConvert final : public CMenuGenerator<IDM_GEN_CONVERT> {};

}  // namespace tolq::gen

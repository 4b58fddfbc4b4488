// The cross distributor: up to 50 inputs and 50 outputs of one format, every input wired
// straight to any set of outputs. The routing matrix is edited on a two-page sheet (size and
// format; a clickable matrix view of class "TMQ_MatrixDarstellung") and the container gets
// one wire per set cell. The generator element does no run-time work.
#pragma once
#include <windows.h>

#include <cstdint>

#include "GenRes.h"
#include "Generator.h"
#include "framework/PropertySheet.h"
#include "RoutingMatrix.h"

namespace tolq::gen {

// Most inputs and outputs of a cross distributor.
inline constexpr int kMaxCrossSize = 50;
// The matrix view: cells 15 pixels apart, drawn 14 x 14.
inline constexpr int kMatrixPitch = 15;
// Asks the matrix view to lay out its scroll bars for its size.
inline constexpr UINT kMatrixLayoutMessage = 1034;

// The window procedure of the matrix view; the creation parameter is the RoutingMatrix the
// view shows and edits.
LRESULT CALLBACK MatrixViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class CGeneratorKreuzverteiler final : public CGenerator, public tolq::CPropertySheets {
 public:
  static constexpr int kMenu = IDM_GEN_KREUZVERTEILER;

  CGeneratorKreuzverteiler();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  int Format() const { return format_; }
  void SetFormat(int format) { format_ = format; }
  RoutingMatrix& Matrix() { return matrix_; }
  // Rebuilds the container: 1, or 0 without a container.
  virtual int Generate();
  void ShowProperties();
  HWND MatrixWindow() const { return matrixWindow_; }

  // The face for the matrix: (9 x columns + 1) x (9 x rows + 1) pixels.
  static int FaceWidth(const RoutingMatrix& m) { return 9 * static_cast<int>(m.GetColumns()) + 1; }
  static int FaceHeight(const RoutingMatrix& m) { return 9 * static_cast<int>(m.GetRows()) + 1; }

 protected:
  void CopyProperties() override;
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;

 public:
  void OnInitDialog(HWND page) override;
  int ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnApplyDialog(HWND page) override { return 1; }
  void RestoreProperties() override;

 private:
  void DrawFace();

  char version_[16] = {};
  int32_t savedFormat_ = 0;
  int32_t format_ = FORMAT_IMPULS;
  RoutingMatrix matrix_;
  RoutingMatrix savedMatrix_;
  HWND matrixWindow_ = nullptr;
  std::string titles_[2];
};

}  // namespace tolq::gen

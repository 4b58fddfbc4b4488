// Loading diagrams through the engine and attaching them to their view windows: each
// attach registers the windows with the graphics host, tells every view its window, gives
// the instance its id and the graphics host, and sets the display mode, in a fixed order.
#pragma once
#include <windows.h>

#include <string>

#include "engine/include/TolqEngine.h"
#include "ide/core/DocumentRecord.h"

// Results of the attach operations (0 success).
enum AttachResult : int {
  kAttachOk = 0,
  kAttachFailed = 1,
  kAttachOutOfMemory = 3,
  kAttachInternalError = 4,
  kAttachNoMemory = 5,  // the windows or the record could not be made
  kAttachDamagedFile = 6,
  kAttachLibraryMissing = 7,
  kAttachLoadError = 8,
  kAttachNewerVersion = 9,
  kAttachInsertOnly = 17,
};

// Engine open codes to attach results; `NewDiagram` knows fewer codes.
int MapOpenCode(int engineCode);
int MapNewDiagramCode(int engineCode);
ViewTransform& MakeIdentityTransform(ViewTransform& transform);

// Standard and GUI messages to the diagram shown in the window; 10 when the window has no
// document or instance. Start and stop are only sent when they change the running flag.
int SendToDiagram(HWND window, BSTMESSAGE* message);
int SendGuiToDiagram(HWND window, GUIMESSAGE* message);

// Opens a file into a new record without windows at the head of the list; returns the
// engine's code (0 and 19 are success) and the record on success.
int OpenDiagramFile(const char* path, DocumentRecord** opened);
// The same for the application data appended to a program file; only 0 is success.
// `startArgument` is the data offset (0: the engine looks for the marker).
int OpenApplicationFile(const char* path, int startArgument, DocumentRecord** opened);

// The start picture shown while a program loads: the name with everything from its last dot
// replaced by ".lgo" (".lgo" appended without a dot). The last dot of the whole path counts,
// also when it stands in a folder name.
std::string StartPictureName(const std::string& file);

int AttachDiagram(const char* path, HWND view0, HWND view1, HWND view2);
// The program that attaches a template: each has the system service prepare a second try in
// its own way.
enum class AttachingProgram { kEnvironment, kDesigner };
// A new diagram made from a template file, named `newName`; the template is tried twice.
int AttachDiagramWithRetry(const char* templatePath, HWND view0, HWND view1, HWND view2, const char* newName,
                           AttachingProgram program);
// A new empty diagram with its editor element.
int NewDiagram(const char* fileName, HWND view0, HWND view1, HWND view2);
// The sub-diagram of a component of `parent` in its own windows; `keep` leaves the new
// instance unlinked from the parent's.
int AttachSubDiagram(HWND view0, HWND view1, HWND view2, DocumentRecord* parent, const int* elementId,
                     const char* name, int depth, bool keep);
// Direct run: loads the diagram (or, with a start argument, the application data of the
// program file) while its start picture is shown, and attaches it for the run view.
int AttachDiagramWithLogo(const char* file, HWND view0, HWND view1, int startArgument);
// The same with the start picture owned by `pictureOwner` instead of the program's frame (a
// host with a frame of its own).
int AttachDiagramWithLogo(const char* file, HWND view0, HWND view1, int startArgument, HWND pictureOwner);
// Attaches a loaded diagram or application to a run view kept off-screen.
int AttachApplicationView(const char* file, HWND view0, HWND view1, int startArgument);

// Editing a comment's text in place: a child edit control of the diagram view's window lies
// over the comment and grows with its text. A line feed (Ctrl+Enter) takes the text over;
// losing the focus ends the editing without it.
#pragma once
#include <windows.h>

#include "base/Handles.h"
#include "engine/include/TolqEngine.h"

namespace tolq::editor {

class Tracking;

// What the comment editing needs from the editing view it serves.
class CommentEditingHost {
 public:
  // The diagram view's window (null while the view has none).
  virtual HWND DiagramWindow() = 0;
  virtual EngineInstance* CommentInstance() = 0;
  virtual const ComponentRecord* CommentRoot() = 0;
  // The zoom of the diagram view as multiplier and divisor.
  virtual POINT CommentZoom() = 0;
  // A comment was changed, made or removed: `redraw` when the diagram view must be drawn
  // again for it; the host is told and the pick areas follow.
  virtual void CommentsChanged(bool redraw) = 0;

 protected:
  ~CommentEditingHost() = default;
};

class CommentEditing {
 public:
  CommentEditing(CommentEditingHost& host, Tracking& tracking) : host_(host), tracking_(tracking) {}
  ~CommentEditing() { Close(); }
  CommentEditing(const CommentEditing&) = delete;
  CommentEditing& operator=(const CommentEditing&) = delete;

  // Opens the edit control over `comment` (null: a new comment at `at`) with its whole text
  // selected and the focus in it.
  void Open(CommentRecord* comment, POINT at);
  // Places and sizes the edit control after its text changed.
  void Resize();
  // Ends the editing without taking the text over (the control is destroyed).
  void Close();
  // Commits `text` to the edited comment (a new comment without one) and ends the editing.
  void Commit(const char* text);
  HWND Window() const { return window_.get(); }
  // The comment the open edit control stands over, which the view leaves out when it draws.
  const CommentRecord* Covered() const { return window_ ? edited_ : nullptr; }

 private:
  CommentEditingHost& host_;
  Tracking& tracking_;
  CommentRecord* edited_ = nullptr;
  tolq::UniqueWindow window_;
  // What the engine copies into a new comment (place, font, flags) and the font an edited one
  // keeps: a whole comment record, as the engine reads one.
  CommentRecord template_{};
};

}  // namespace tolq::editor

// A single-line text box: caret, selection, typing, the clipboard, and submit on Enter.
#pragma once
#include <string>
#include <utility>

#include "engine/platform/clipboard.hpp"
#include "engine/ui/widget.hpp"

namespace eng {

class TextField : public Widget {
 public:
  explicit TextField(std::string name = "TextField") : Widget(std::move(name)) {
    focusable = true;
    font_size = 20;
  }
  std::string text;         // UTF-8; positions below count code points
  std::string placeholder;
  bool editable = true;
  int caret_width = 2;
  Clipboard* clipboard = nullptr;  // null: the context's Clipboard service, if any
  Signal<const std::string&> text_changed;    // after every edit by the user
  Signal<const std::string&> text_submitted;  // Enter
  // At most this many code points (0: no limit). An edit that would make the text longer is refused whole,
  // leaving the text as it was, and announced with text_refused.
  int max_length = 0;
  Signal<> text_refused;

  // Replaces the text without emitting text_changed; the caret goes to the end.
  void set_text(std::string t);
  int length() const;
  int caret() const;
  void set_caret(int pos);
  // The selected span [first, second); empty when first == second.
  std::pair<int, int> selection() const;
  bool has_selection() const;
  std::string selected_text() const;
  void select(int from, int to);
  void select_all() { select(0, length()); }
  void deselect();
  // Inserts at the caret, replacing the selection; characters below 32 become spaces. False when refused.
  bool insert_text(std::string_view utf8);

  void gui_input(InputEvent& ev) override;
  void draw(DrawList& dl) override;

 private:
  Clipboard* clip() const;
  bool handle_key(const InputEvent& ev);
  void erase_span(int from, int to);
  void changed();
  double x_of(int pos);
  int pos_at(double x);
  int caret_ = 0;
  int anchor_ = 0;
};

}  // namespace eng

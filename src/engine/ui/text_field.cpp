// Text field editing and drawing.
#include "engine/ui/text_field.hpp"

#include "engine/core/utf8.hpp"

#include <SDL_keycode.h>

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/theme.hpp"

namespace eng {

namespace {

// Edits one line of UTF-8 text from keys, clicks and code. Caret, anchor and selection count code
// points, and byte_of turns them into byte offsets where the string is cut or measured. The
// selection is the span between anchor_ and caret_, empty when they are equal. erase_span and
// insert_text do the editing but leave text_changed to their caller, so handle_key calls changed
// after each edit that went through.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Counts the bytes that begin a code point: \"é\" followed by \"a\" is three bytes but counts 2.
int count_cps(std::string_view s) {
  int n = 0;
  for (unsigned char c : s)
    if (!continuation(c)) ++n;
  return n;
}

// In \"éa\" position 1 is byte 2, because é takes two bytes; a position past the end gives the
// size.
size_t byte_of(std::string_view s, int cp) {
  if (cp <= 0) return 0;
  int seen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!continuation(static_cast<unsigned char>(s[i]))) {
      if (seen == cp) return i;
      ++seen;
    }
  }
  return s.size();
}

// Shift is left out, since it is part of typing ordinary characters.
constexpr uint16_t CMD_MODS = KMOD_CTRL | KMOD_ALT | KMOD_GUI;

}  // namespace

void TextField::set_text(std::string t) {
  text = std::move(t);
  // Must follow the assignment, as length() counts the new text.
  caret_ = anchor_ = length();
}

int TextField::length() const { return count_cps(text); }

// Clamped on reading, so a caret_ beyond the end of a shorter text still gives a valid position.
int TextField::caret() const { return std::clamp(caret_, 0, length()); }

void TextField::set_caret(int pos) { caret_ = anchor_ = std::clamp(pos, 0, length()); }

std::pair<int, int> TextField::selection() const {
  // The anchor may lie after the caret when selecting backwards, so the pair is returned in order.
  int a = std::clamp(anchor_, 0, length()), c = caret();
  return {std::min(a, c), std::max(a, c)};
}

bool TextField::has_selection() const {
  auto [a, b] = selection();
  return a != b;
}

std::string TextField::selected_text() const {
  auto [a, b] = selection();
  size_t from = byte_of(text, a), to = byte_of(text, b);
  return text.substr(from, to - from);
}

void TextField::select(int from, int to) {
  anchor_ = std::clamp(from, 0, length());
  caret_ = std::clamp(to, 0, length());
}

void TextField::deselect() { anchor_ = caret_ = caret(); }

// Needs from <= to, because the byte count is an unsigned difference.
void TextField::erase_span(int from, int to) {
  size_t a = byte_of(text, from), b = byte_of(text, to);
  text.erase(a, b - a);
  caret_ = anchor_ = from;
}

bool TextField::insert_text(std::string_view utf8) {
  // The loop below can replace single bytes, because every byte of a multi-byte UTF-8 character is
  // 128 or more.
  std::string clean(utf8);
  // One line only: breaks and tabs from a paste become spaces.
  for (char& c : clean)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  // The selection will be replaced, so it doesn't count towards the limit: at length 10 of 10 with
  // 3 selected, 3 new characters fit. The check comes before the erase, so a refusal leaves text
  // and selection untouched.
  auto [a, b] = selection();
  // Cutting a paste down would hand on a text the user never wrote: refuse it whole instead.
  if (max_length > 0 && length() - (b - a) + count_cps(clean) > max_length) {
    text_refused.emit();
    return false;
  }
  if (a != b) erase_span(a, b);
  // After an erase this is the start of the old selection.
  int at = caret();
  text.insert(byte_of(text, at), clean);
  caret_ = anchor_ = at + count_cps(clean);
  return true;
}

void TextField::changed() {
  std::string copy = text;  // a listener may edit the field
  text_changed.emit(copy);
}

Clipboard* TextField::clip() const {
  if (clipboard) return clipboard;
  Context* c = ctx_ptr();
  // Null without a context, so callers check before use.
  return c ? c->service<Clipboard>() : nullptr;
}

bool TextField::handle_key(const InputEvent& ev) {
  const bool ctrl = (ev.mods & KMOD_CTRL) != 0;
  const bool shift = (ev.mods & KMOD_SHIFT) != 0;
  // With Shift the anchor stays and the selection stretches; without it both move and the
  // selection closes.
  auto move = [&](int to) {
    to = std::clamp(to, 0, length());
    if (shift) {
      caret_ = to;
    } else {
      caret_ = anchor_ = to;
    }
  };
  auto [sel_a, sel_b] = selection();
  const bool sel = sel_a != sel_b;

  if (ctrl) {
    switch (ev.keycode) {
      case SDLK_a: select_all(); return true;
      case SDLK_c:
        if (sel)
          if (Clipboard* c = clip()) c->set(selected_text());
        // Taken even with nothing to copy, so the shortcut doesn't reach the game.
        return true;
      case SDLK_x:
        if (sel && editable) {
          if (Clipboard* c = clip()) c->set(selected_text());
          erase_span(sel_a, sel_b);
          changed();
        }
        return true;
      case SDLK_v:
        if (editable)
          if (Clipboard* c = clip()) {
            std::string pasted = c->get();
            // An empty clipboard still deletes a selection; with neither, nothing changes and no
            // signal goes out.
            if ((!pasted.empty() || sel) && insert_text(pasted)) changed();
          }
        return true;
      // Other Ctrl keys go on to the switch below, so Ctrl+Left still moves the caret.
      default: break;
    }
  }
  switch (ev.keycode) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: {
      // A copy, as a listener may edit the field while others still read the text.
      std::string copy = text;
      text_submitted.emit(copy);
      return true;
    }
    case SDLK_BACKSPACE:
      // A read-only field takes the key all the same.
      if (!editable) return true;
      if (sel) {
        erase_span(sel_a, sel_b);
        changed();
      } else if (caret() > 0) {
        erase_span(caret() - 1, caret());
        changed();
      }
      return true;
    case SDLK_DELETE:
      if (!editable) return true;
      if (sel) {
        erase_span(sel_a, sel_b);
        changed();
      } else if (caret() < length()) {
        erase_span(caret(), caret() + 1);
        changed();
      }
      return true;
    case SDLK_LEFT:
      // A selection closes at its left edge instead of moving one step from the caret; Right does
      // the same at the other edge.
      if (sel && !shift) move(sel_a);
      else move(caret() - 1);
      return true;
    case SDLK_RIGHT:
      if (sel && !shift) move(sel_b);
      else move(caret() + 1);
      return true;
    case SDLK_HOME: move(0); return true;
    case SDLK_END: move(length()); return true;
    default: break;
  }
  // Combinations with Ctrl, Alt or GUI that were not handled above stay free for the game.
  if ((ev.mods & CMD_MODS) != 0) return false;
  if (ev.unicode >= 32 && ev.unicode != 127) {
    if (editable) {
      std::string ch;
      append_utf8(ch, ev.unicode);
      if (insert_text(ch)) changed();
    }
    return true;
  }
  // A printable key whose character arrives as its own event is still the field's, not the game's.
  return ev.keycode >= SDLK_SPACE && ev.keycode < SDLK_DELETE;
}

void TextField::gui_input(InputEvent& ev) {
  if (ev.kind == InputEvent::Kind::Key) {
    // Key releases are not taken.
    if (ev.pressed && handle_key(ev)) ev.accept();
    return;
  }
  const bool click = (ev.kind == InputEvent::Kind::MouseButton && ev.button == MouseButton::Left) ||
                     ev.kind == InputEvent::Kind::Touch;
  if (click) {
    if (ev.pressed) set_caret(pos_at(ev.position.x));
    // The release is taken as well, though only the press moves the caret.
    ev.accept();
  }
}

double TextField::x_of(int pos) {
  const auto& f = font_or_default();
  // Measures the whole text before the position, so the result is the left edge of the character
  // there.
  return theme::PADDING + f->string_size(std::string_view(text).substr(0, byte_of(text, pos)), font_size).x;
}

int TextField::pos_at(double x) {
  const int n = length();
  // The midpoint decides: for a character from 10 to 20, x 14 puts the caret before it and 16
  // after it.
  for (int i = 0; i < n; ++i)
    if (x < (x_of(i) + x_of(i + 1)) * 0.5) return i;
  return n;
}

void TextField::draw(DrawList& dl) {
  Rect2 box{{0, 0}, size};
  const bool focused = has_focus();
  dl.rect(box, theme::FIELD);
  dl.rect_outline(box, focused ? theme::FOCUS : theme::BORDER, theme::BORDER_WIDTH);
  const auto& f = font_or_default();
  const double base = centered_baseline(*f, font_size, size.y);
  const double top = base - f->ascent(font_size);
  const double line_h = f->height(font_size);
  // Drawn before the text, which would otherwise be covered.
  if (auto [a, b] = selection(); a != b) dl.rect(Rect2{x_of(a), top, x_of(b) - x_of(a), line_h}, theme::SELECTION);
  if (text.empty()) {
    if (!placeholder.empty()) dl.text(f, {theme::PADDING, base}, placeholder, font_size, theme::PLACEHOLDER);
  } else {
    dl.text(f, {theme::PADDING, base}, text, font_size, theme::TEXT);
  }
  if (focused && editable) dl.rect(Rect2{x_of(caret()), top, double(caret_width), line_h}, theme::TEXT);
}

}  // namespace eng

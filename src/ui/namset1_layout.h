#pragma once
// The main window's layout as data: one row a control, created by one loop.
// Positions and sizes are pixels as laid out for 120 dpi, never rescaled.
#include <windows.h>

#include <optional>
#include <span>
#include <string_view>

#include "ui/controls/font.h"

namespace efx::ui {

enum class ControlKind { PushButton, Edit, ReadOnlyEdit, Label, Panel, GlyphButton, SpinEdit };

constexpr int kNoTab = -1;
constexpr int kForm1ControlCount = 40;

struct ControlRow {
  const char* name;
  ControlKind kind;
  const char* parent;  // nullptr: the window itself
  RECT bounds;         // left, top, right, bottom; a label's size follows its text
  const wchar_t* text;
  FontSpec font;  // no face: the window's default font
  int tabOrder;   // within the parent; kNoTab for none
  const wchar_t* hint = nullptr;
  int glyph = 0;  // bitmap resource of a glyph button
  std::optional<COLORREF> background = std::nullopt;
};

extern const wchar_t kForm1Caption[];
// It names the task-bar button and captions the error boxes.
extern const wchar_t kApplicationTitle[];
extern const RECT kForm1Bounds;  // outer, on the screen
extern const FontSpec kForm1Font;

std::span<const ControlRow> Form1Layout();
// Index of the named row; the names are the controls' form names.
int Form1RowIndex(std::string_view name);

}  // namespace efx::ui

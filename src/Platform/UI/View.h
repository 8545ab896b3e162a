#pragma once

// The view tree: plain values that a window's content builds anew at every redraw from the
// models it observes. A `View` is one element (a text, a control, a stack, ...) with its
// children, the bindings and actions its controls use, and the modifiers applied to it.
// Builders are free functions (`text`, `button`, `vstack`, ...), modifiers are members that
// return the modified value (`text("Palewick").font(Font::largeTitle).bold()`). Layout
// modifiers (padding, frames, fixed size) apply in the order written, innermost first; the
// others are attributes of the element, and font, foreground style, disabled, line limit,
// truncation, text alignment and hidden labels pass on to the children unless a child sets its
// own. Sizes, spacings and paddings are in points. Main thread only.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Calendar.h"
#include "Platform/Date.h"
#include "Platform/UI/Observable.h"
#include "Platform/UI/UnicodeText.h"

namespace palewick::ui {

inline constexpr double infinity = std::numeric_limits<double>::infinity();

// The system's text styles.
enum class Font {
  largeTitle,
  title,
  title2,
  title3,
  headline,
  subheadline,
  body,
  callout,
  footnote,
  caption
};
enum class ForegroundStyle { primary, secondary };
enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

struct Alignment {
  HorizontalAlignment horizontal = HorizontalAlignment::center;
  VerticalAlignment vertical = VerticalAlignment::center;
  bool operator==(const Alignment&) const = default;
};

struct EdgeInsets {
  double top = 0;
  double leading = 0;
  double bottom = 0;
  double trailing = 0;
  static EdgeInsets all(double length) { return {length, length, length, length}; }
  bool operator==(const EdgeInsets&) const = default;
};

enum class ButtonRole { none, destructive, cancel };
enum class ButtonStyle { automatic, bordered, borderedProminent };
enum class ControlSize { regular, large };
enum class PickerStyle { menu, radioGroup, segmented };
enum class ToggleStyle { checkbox, switchStyle };
enum class DatePickerComponents { date, hourAndMinute };

struct Image {
  enum class Kind { systemSymbol, appIcon };
  Kind kind = Kind::systemSymbol;
  std::string name;  // symbol name, or the application's bundle identifier or path
  static Image systemSymbol(std::string name) { return {Kind::systemSymbol, std::move(name)}; }
  static Image appIcon(std::string name) { return {Kind::appIcon, std::move(name)}; }
};

// A frame: fixed (`width`, `height`) or flexible (minimum, ideal, maximum per axis).
struct Frame {
  std::optional<double> width = {};
  std::optional<double> height = {};
  std::optional<double> minWidth = {};
  std::optional<double> idealWidth = {};
  std::optional<double> maxWidth = {};
  std::optional<double> minHeight = {};
  std::optional<double> idealHeight = {};
  std::optional<double> maxHeight = {};
  Alignment alignment = {};
  bool flexible = false;
};

struct LayoutModifier {
  enum class Kind { padding, frame, fixedSize };
  Kind kind = Kind::padding;
  EdgeInsets insets;
  Frame frame;
  bool horizontal = false;  // fixed size
  bool vertical = false;
};

// A confirmation dialog: a sheet on its window, shown while `isPresented` reads true. Either
// action sets the flag back to false before it runs.
struct ConfirmationDialog {
  struct Action {
    std::string title;
    ButtonRole role = ButtonRole::none;
    std::function<void()> action;
  };
  std::string title;
  Binding<bool> isPresented;
  std::vector<Action> actions;
  std::string message;
};

struct View {
  enum class Kind {
    empty,
    text,
    image,
    button,
    link,
    textField,
    toggle,
    picker,
    stepper,
    datePicker,
    labeled,
    spacer,
    divider,
    vstack,
    hstack,
    scrollView,
    groupBox,
    form,
    section,
    list
  };
  Kind kind = Kind::empty;

  // Text, title or label; a link's title, a group box's title, a section's header.
  std::string text;
  // A text field's prompt, a link's address, a labeled row's value.
  std::string detail;
  Image image;
  std::vector<View> children;
  std::vector<std::string> choices;  // picker choices, in order

  std::function<void()> action;  // button press, text field submit
  Binding<bool> isOn;            // toggle
  Binding<std::string> textValue;
  Binding<std::int64_t> intValue;  // picker choice index, stepper value
  Binding<Date> dateValue;
  Binding<std::optional<std::string>> selection;  // list: the selected row's tag
  std::int64_t minimum = 0, maximum = 0, step = 1;
  std::shared_ptr<const Calendar> calendar;  // date picker

  ButtonRole role = ButtonRole::none;
  ButtonStyle buttonStyleValue = ButtonStyle::automatic;
  ControlSize controlSizeValue = ControlSize::regular;
  PickerStyle pickerStyleValue = PickerStyle::menu;
  ToggleStyle toggleStyleValue = ToggleStyle::checkbox;
  DatePickerComponents dateComponents = DatePickerComponents::date;

  // Stacks: alignment across the axis and spacing (none: the platform's default, 8 points).
  HorizontalAlignment horizontalAlignment = HorizontalAlignment::center;
  VerticalAlignment verticalAlignment = VerticalAlignment::center;
  std::optional<double> spacing;
  std::optional<double> minLength;  // spacer
  bool showsIndicators = false;     // scroll view

  // Modifiers.
  std::vector<LayoutModifier> layout;
  std::optional<Font> fontValue;
  bool isBold = false;
  std::optional<ForegroundStyle> foreground;
  std::optional<int> lineLimitValue;
  std::optional<TruncationMode> truncation;
  std::optional<HorizontalAlignment> textAlignment;
  bool hasMonospacedDigits = false;
  bool isSelectable = false;
  std::optional<bool> hidesLabels;
  bool isDisabled = false;
  std::string helpText;
  bool isDefaultAction = false;
  bool prefersDefaultFocusValue = false;
  std::string identity;  // empty: identified by its place in the tree
  std::string tagValue;  // a list row's selection value
  std::shared_ptr<ConfirmationDialog> dialog;
  std::function<void()> onSubmitAction;

  View padding(double length = 16) &&;  // the platform's default padding is 16 points
  View padding(EdgeInsets insets) &&;
  View frame(std::optional<double> width, std::optional<double> height,
             Alignment alignment = {}) &&;
  View frame(Frame flexible) &&;  // minimum, ideal and maximum sizes
  View fixedSize(bool horizontal, bool vertical) &&;
  View font(Font font) &&;
  View bold() &&;
  View foregroundStyle(ForegroundStyle style) &&;
  View lineLimit(int lines) &&;
  View truncationMode(TruncationMode mode) &&;
  View multilineTextAlignment(HorizontalAlignment alignment) &&;
  View monospacedDigit() &&;
  View textSelection() &&;
  View labelsHidden() &&;
  View disabled(bool isDisabled) &&;
  View help(std::string text) &&;
  View keyboardShortcutDefaultAction() &&;
  // The control takes the focus whenever its window becomes key, the first such control that
  // can take it (see HostingView::focusDefault).
  View prefersDefaultFocus() &&;
  View id(std::string identity) &&;
  View tag(std::string value) &&;
  View buttonStyle(ButtonStyle style) &&;
  View controlSize(ControlSize size) &&;
  View pickerStyle(PickerStyle style) &&;
  View toggleStyle(ToggleStyle style) &&;
  View scrollIndicatorsVisible() &&;
  View onSubmit(std::function<void()> action) &&;
  View confirmationDialog(std::string title, Binding<bool> isPresented,
                          std::vector<ConfirmationDialog::Action> actions, std::string message) &&;
};

View empty();
View text(std::string content);
View image(Image image);
View button(std::string title, std::function<void()> action, ButtonRole role = ButtonRole::none);
// A link opens its address through the hosting view's open handler.
View link(std::string title, std::string address);
// `label` names the field (shown by forms), `prompt` shows while it is empty; Return submits.
View textField(std::string label, Binding<std::string> value, std::string prompt = "");
View toggle(std::string title, Binding<bool> isOn);
View picker(std::string label, Binding<std::int64_t> choice, std::vector<std::string> choices);
View stepper(std::string label, Binding<std::int64_t> value, std::int64_t minimum,
             std::int64_t maximum, std::int64_t step = 1);
View datePicker(std::string label, Binding<Date> value, DatePickerComponents components,
                Calendar calendar);
View labeled(std::string label, std::string value);
View spacer(std::optional<double> minLength = std::nullopt);
View divider();
View vstack(HorizontalAlignment alignment, std::optional<double> spacing,
            std::vector<View> children);
View hstack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
View scrollView(View content);
View groupBox(std::string title, View content);
// A form in the grouped style; its children are sections.
View form(std::vector<View> sections);
View section(std::string header, std::vector<View> rows);
// A list whose single selection is bound to the tag of the chosen row; its children are rows
// or sections of rows.
View list(Binding<std::optional<std::string>> selection, std::vector<View> children);

// A picker over values of any type, its choice bound two-way through the choice's index.
template <class T>
View picker(std::string label, Binding<T> value, std::vector<std::pair<std::string, T>> choices) {
  std::vector<std::string> titles;
  auto values = std::make_shared<std::vector<T>>();
  for (auto& [title, v] : choices) {
    titles.push_back(title);
    values->push_back(v);
  }
  Binding<std::int64_t> index(
      [value, values]() -> std::int64_t {
        const T current = value.get();
        for (size_t i = 0; i < values->size(); ++i) {
          if ((*values)[i] == current) return static_cast<std::int64_t>(i);
        }
        return -1;
      },
      [value, values](std::int64_t i) {
        if (i >= 0 && static_cast<size_t>(i) < values->size()) {
          value.set((*values)[static_cast<size_t>(i)]);
        }
      });
  return picker(std::move(label), std::move(index), std::move(titles));
}

}  // namespace palewick::ui

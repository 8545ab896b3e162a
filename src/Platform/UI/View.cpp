#include "Platform/UI/View.h"

namespace palewick::ui {

namespace {

View make(View::Kind kind, std::string text = {}) {
  View view;
  view.kind = kind;
  view.text = std::move(text);
  return view;
}

}  // namespace

View View::padding(double length) && { return std::move(*this).padding(EdgeInsets::all(length)); }

View View::padding(EdgeInsets insets) && {
  LayoutModifier m;
  m.kind = LayoutModifier::Kind::padding;
  m.insets = insets;
  layout.push_back(m);
  return std::move(*this);
}

View View::frame(std::optional<double> width, std::optional<double> height,
                 Alignment alignment) && {
  LayoutModifier m;
  m.kind = LayoutModifier::Kind::frame;
  m.frame.width = width;
  m.frame.height = height;
  m.frame.alignment = alignment;
  layout.push_back(m);
  return std::move(*this);
}

View View::frame(Frame flexible) && {
  LayoutModifier m;
  m.kind = LayoutModifier::Kind::frame;
  m.frame = flexible;
  m.frame.flexible = true;
  layout.push_back(m);
  return std::move(*this);
}

View View::fixedSize(bool horizontal, bool vertical) && {
  LayoutModifier m;
  m.kind = LayoutModifier::Kind::fixedSize;
  m.horizontal = horizontal;
  m.vertical = vertical;
  layout.push_back(m);
  return std::move(*this);
}

View View::font(Font f) && {
  fontValue = f;
  return std::move(*this);
}
View View::bold() && {
  isBold = true;
  return std::move(*this);
}
View View::foregroundStyle(ForegroundStyle style) && {
  foreground = style;
  return std::move(*this);
}
View View::lineLimit(int lines) && {
  lineLimitValue = lines;
  return std::move(*this);
}
View View::truncationMode(TruncationMode mode) && {
  truncation = mode;
  return std::move(*this);
}
View View::multilineTextAlignment(HorizontalAlignment alignment) && {
  textAlignment = alignment;
  return std::move(*this);
}
View View::monospacedDigit() && {
  hasMonospacedDigits = true;
  return std::move(*this);
}
View View::textSelection() && {
  isSelectable = true;
  return std::move(*this);
}
View View::labelsHidden() && {
  hidesLabels = true;
  return std::move(*this);
}
View View::disabled(bool value) && {
  isDisabled = isDisabled || value;
  return std::move(*this);
}
View View::help(std::string value) && {
  helpText = std::move(value);
  return std::move(*this);
}
View View::keyboardShortcutDefaultAction() && {
  isDefaultAction = true;
  return std::move(*this);
}
View View::prefersDefaultFocus() && {
  prefersDefaultFocusValue = true;
  return std::move(*this);
}
View View::id(std::string value) && {
  identity = std::move(value);
  return std::move(*this);
}
View View::tag(std::string value) && {
  tagValue = std::move(value);
  return std::move(*this);
}
View View::buttonStyle(ButtonStyle style) && {
  buttonStyleValue = style;
  return std::move(*this);
}
View View::controlSize(ControlSize size) && {
  controlSizeValue = size;
  return std::move(*this);
}
View View::pickerStyle(PickerStyle style) && {
  pickerStyleValue = style;
  return std::move(*this);
}
View View::toggleStyle(ToggleStyle style) && {
  toggleStyleValue = style;
  return std::move(*this);
}
View View::scrollIndicatorsVisible() && {
  showsIndicators = true;
  return std::move(*this);
}
View View::onSubmit(std::function<void()> submit) && {
  onSubmitAction = std::move(submit);
  return std::move(*this);
}
View View::confirmationDialog(std::string title, Binding<bool> isPresented,
                              std::vector<ConfirmationDialog::Action> actions,
                              std::string message) && {
  dialog = std::make_shared<ConfirmationDialog>(ConfirmationDialog{
      std::move(title), std::move(isPresented), std::move(actions), std::move(message)});
  return std::move(*this);
}

View empty() { return make(View::Kind::empty); }

View text(std::string content) { return make(View::Kind::text, std::move(content)); }

View image(Image img) {
  View view = make(View::Kind::image);
  view.image = std::move(img);
  return view;
}

View button(std::string title, std::function<void()> action, ButtonRole role) {
  View view = make(View::Kind::button, std::move(title));
  view.action = std::move(action);
  view.role = role;
  return view;
}

View link(std::string title, std::string address) {
  View view = make(View::Kind::link, std::move(title));
  view.detail = std::move(address);
  return view;
}

View textField(std::string label, Binding<std::string> value, std::string prompt) {
  View view = make(View::Kind::textField, std::move(label));
  view.textValue = std::move(value);
  view.detail = std::move(prompt);
  return view;
}

View toggle(std::string title, Binding<bool> isOn) {
  View view = make(View::Kind::toggle, std::move(title));
  view.isOn = std::move(isOn);
  return view;
}

View picker(std::string label, Binding<std::int64_t> choice, std::vector<std::string> choices) {
  View view = make(View::Kind::picker, std::move(label));
  view.intValue = std::move(choice);
  view.choices = std::move(choices);
  return view;
}

View stepper(std::string label, Binding<std::int64_t> value, std::int64_t minimum,
             std::int64_t maximum, std::int64_t step) {
  View view = make(View::Kind::stepper, std::move(label));
  view.intValue = std::move(value);
  view.minimum = minimum;
  view.maximum = maximum;
  view.step = step;
  return view;
}

View datePicker(std::string label, Binding<Date> value, DatePickerComponents components,
                Calendar calendar) {
  View view = make(View::Kind::datePicker, std::move(label));
  view.dateValue = std::move(value);
  view.dateComponents = components;
  view.calendar = std::make_shared<const Calendar>(std::move(calendar));
  return view;
}

View labeled(std::string label, std::string value) {
  View view = make(View::Kind::labeled, std::move(label));
  view.detail = std::move(value);
  return view;
}

View spacer(std::optional<double> minLength) {
  View view = make(View::Kind::spacer);
  view.minLength = minLength;
  return view;
}

View divider() { return make(View::Kind::divider); }

View vstack(HorizontalAlignment alignment, std::optional<double> spacing,
            std::vector<View> children) {
  View view = make(View::Kind::vstack);
  view.horizontalAlignment = alignment;
  view.spacing = spacing;
  view.children = std::move(children);
  return view;
}

View hstack(VerticalAlignment alignment, std::optional<double> spacing,
            std::vector<View> children) {
  View view = make(View::Kind::hstack);
  view.verticalAlignment = alignment;
  view.spacing = spacing;
  view.children = std::move(children);
  return view;
}

View scrollView(View content) {
  View view = make(View::Kind::scrollView);
  view.children.push_back(std::move(content));
  return view;
}

View groupBox(std::string title, View content) {
  View view = make(View::Kind::groupBox, std::move(title));
  view.children.push_back(std::move(content));
  return view;
}

View form(std::vector<View> sections) {
  View view = make(View::Kind::form);
  view.children = std::move(sections);
  return view;
}

View section(std::string header, std::vector<View> rows) {
  View view = make(View::Kind::section, std::move(header));
  view.children = std::move(rows);
  return view;
}

View list(Binding<std::optional<std::string>> selection, std::vector<View> children) {
  View view = make(View::Kind::list);
  view.selection = std::move(selection);
  view.children = std::move(children);
  return view;
}

}  // namespace palewick::ui

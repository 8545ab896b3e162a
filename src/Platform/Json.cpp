#include "Platform/Json.h"

#include <cmath>
#include <limits>

namespace palewick::json {

namespace {

std::string quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

[[noreturn]] void wrongType(std::string_view what, std::string_view expected) {
  throw JsonError(quoted(what) + " is not " + std::string(expected));
}

void checkFinite(const Value& value) {
  switch (value.type()) {
    case Value::value_t::number_float:
      if (!std::isfinite(value.get<double>())) throw JsonError("number is not finite");
      break;
    case Value::value_t::array:
    case Value::value_t::object:
      for (const auto& element : value) checkFinite(element);
      break;
    default:
      break;
  }
}

}  // namespace

Value parse(std::string_view bytes) {
  try {
    return Value::parse(bytes.begin(), bytes.end());
  } catch (const Value::exception& error) {
    throw JsonError(error.what());
  }
}

std::string write(const Value& value) {
  checkFinite(value);
  try {
    return value.dump(2);
  } catch (const Value::exception& error) {
    throw JsonError(error.what());
  }
}

const Value& asObject(const Value& value, std::string_view what) {
  if (!value.is_object()) wrongType(what, "an object");
  return value;
}

const Value& asArray(const Value& value, std::string_view what) {
  if (!value.is_array()) wrongType(what, "an array");
  return value;
}

std::int64_t asInteger(const Value& value, std::string_view what) {
  switch (value.type()) {
    case Value::value_t::number_integer:
      return value.get<std::int64_t>();
    case Value::value_t::number_unsigned: {
      const auto unsignedValue = value.get<std::uint64_t>();
      if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        wrongType(what, "an integer that fits 64 bits");
      }
      return static_cast<std::int64_t>(unsignedValue);
    }
    case Value::value_t::number_float: {
      // 5.0 is the integer 5; 2^63 and beyond do not fit.
      const double number = value.get<double>();
      if (std::trunc(number) != number || number < -9223372036854775808.0 ||
          number >= 9223372036854775808.0) {
        wrongType(what, "an integer that fits 64 bits");
      }
      return static_cast<std::int64_t>(number);
    }
    default:
      wrongType(what, "an integer");
  }
}

double asNumber(const Value& value, std::string_view what) {
  if (!value.is_number()) wrongType(what, "a number");
  // The parser turns a literal beyond the double range (1e999) into infinity; such a value
  // could never be written back, so it is refused like any other number that does not fit.
  const double number = value.get<double>();
  if (!std::isfinite(number)) wrongType(what, "a finite number");
  return number;
}

const std::string& asString(const Value& value, std::string_view what) {
  if (!value.is_string()) wrongType(what, "a string");
  return value.get_ref<const std::string&>();
}

bool asBool(const Value& value, std::string_view what) {
  if (!value.is_boolean()) wrongType(what, "a Boolean");
  return value.get<bool>();
}

const Value* member(const Value& object, std::string_view key) {
  if (!object.is_object()) wrongType("container of " + std::string(key), "an object");
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

const Value& required(const Value& object, std::string_view key) {
  const Value* value = member(object, key);
  if (value == nullptr) throw JsonError("missing member " + quoted(key));
  return *value;
}

std::int64_t requiredInteger(const Value& object, std::string_view key) {
  return asInteger(required(object, key), key);
}

std::optional<std::int64_t> optionalInteger(const Value& object, std::string_view key) {
  const Value* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  return asInteger(*value, key);
}

double requiredNumber(const Value& object, std::string_view key) {
  return asNumber(required(object, key), key);
}

std::optional<double> optionalNumber(const Value& object, std::string_view key) {
  const Value* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  return asNumber(*value, key);
}

std::string requiredString(const Value& object, std::string_view key) {
  return asString(required(object, key), key);
}

std::optional<std::string> optionalString(const Value& object, std::string_view key) {
  const Value* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  return asString(*value, key);
}

bool requiredBool(const Value& object, std::string_view key) {
  return asBool(required(object, key), key);
}

std::optional<bool> optionalBool(const Value& object, std::string_view key) {
  const Value* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  return asBool(*value, key);
}

const Value& requiredArray(const Value& object, std::string_view key) {
  return asArray(required(object, key), key);
}

const Value* optionalArray(const Value& object, std::string_view key) {
  const Value* value = member(object, key);
  if (value != nullptr) asArray(*value, key);
  return value;
}

const Value& requiredObject(const Value& object, std::string_view key) {
  return asObject(required(object, key), key);
}

const Value* optionalObject(const Value& object, std::string_view key) {
  const Value* value = member(object, key);
  if (value != nullptr) asObject(*value, key);
  return value;
}

}  // namespace palewick::json

// The parameters of an outgoing bridge message: a text, a list, a dictionary, or something else
// (a number, a boolean, nothing). SendMessageWithParams turns a dictionary into a JSON object, a
// list into an array and a text into a string; anything else is left out of the message.
//
//   BridgeValue params = BridgeValue::Dictionary{{"bundleid", "loadADMob"}};
#pragma once

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class BridgeValue {
 public:
  using List = std::vector<BridgeValue>;
  // Keys are unique; the message lists them in key order.
  using Dictionary = std::map<std::string, BridgeValue>;

  enum class Kind { Nothing, Bool, Number, Text, List, Dictionary };

  BridgeValue() = default;
  BridgeValue(bool value) : value_(value) {}
  BridgeValue(int value) : value_(static_cast<double>(value)) {}
  BridgeValue(double value) : value_(value) {}
  BridgeValue(const char* text) : value_(std::string(text != nullptr ? text : "")) {}
  BridgeValue(std::string text) : value_(std::move(text)) {}
  BridgeValue(List list) : value_(std::move(list)) {}
  BridgeValue(Dictionary dictionary) : value_(std::move(dictionary)) {}

  Kind kind() const { return static_cast<Kind>(value_.index()); }

  // The value when it is of that kind, else null.
  const std::string* text() const { return std::get_if<std::string>(&value_); }
  const List* list() const { return std::get_if<List>(&value_); }
  const Dictionary* dictionary() const { return std::get_if<Dictionary>(&value_); }

 private:
  // Alternatives in the order of Kind.
  std::variant<std::monostate, bool, double, std::string, List, Dictionary> value_;
};

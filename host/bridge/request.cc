/*
 * Name lookups on a Response; each is a linear scan that compares names ignoring ASCII case.
 */
#include "host/bridge/request.h"

namespace host::bridge {

const std::string* Response::PageVariable(std::string_view name) const {
  for (const auto& v : page_variables) {
    if (EqualsIgnoreCase(v.name, name)) return &v.value;
  }
  return nullptr;
}

// Replaces the first match's value and keeps its stored spelling, so setting "Score" after "SCORE"
// leaves the name SCORE. With no match, the pair is appended.
void Response::SetPageVariable(std::string_view name, std::string_view value) {
  for (auto& v : page_variables) {
    if (EqualsIgnoreCase(v.name, name)) {
      v.value = std::string(value);
      return;
    }
  }
  page_variables.push_back({std::string(name), std::string(value)});
}

const std::string* Response::Header(std::string_view name) const {
  for (const auto& h : headers) {
    if (EqualsIgnoreCase(h.name, name)) return &h.value;
  }
  return nullptr;
}

}  // namespace host::bridge

#include "host/bridge/request.h"

namespace host::bridge {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

const std::string* Response::PageVariable(std::string_view name) const {
  for (const auto& v : page_variables) {
    if (EqualsIgnoreCase(v.name, name)) return &v.value;
  }
  return nullptr;
}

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

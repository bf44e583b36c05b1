/*
 * Keeps region preferences in a map keyed by region plus lower-cased name, guarded by one mutex,
 * and mirrors the map to a text file with one line per entry. Open reads the file once into the
 * map. Set and Clear change the map under the lock, and SaveLocked then rewrites the whole file
 * from it, so after each successful change the file holds the full map. Escape and Unescape frame
 * each key and value so that tabs and newlines inside them cannot break the line format.
 */
#include "host/bridge/preferences.h"

#include <fstream>
#include <sstream>

#include "host/ascii.h"

namespace host::bridge {
namespace {

// Stored format: one "key<TAB>value" line per preference; the key is region NUL-free text,
// a tab-free separator "\x1f" and the lower-cased name. Tabs, newlines and backslashes in either
// part are written as \t, \n and \\.
std::string Escape(std::string_view s) {
  // Backslashes are doubled so that Unescape can tell a literal backslash from the start of an
  // escape.
  std::string out;
  for (char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out.push_back(c);
  }
  return out;
}

std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash followed by t, n or r gives that control character. Followed by anything else,
    // it gives that character, so a doubled backslash gives one. A backslash at the very end is
    // kept as is.
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      out.push_back(n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n);
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

// Only the name is lowered and the region keeps its case, so Key("r", "VynPoll") and Key("r",
// "vynpoll") are one entry, while regions differing only in case are not.
std::string Preferences::Key(std::string_view region, std::string_view name) {
  std::string key(region);
  key.push_back('\x1f');
  key += AsciiLower(name);
  return key;
}

Status Preferences::Open(const std::filesystem::path& file, std::unique_ptr<Preferences>* result) {
  // The constructor is private, so Open is the only way to get an instance.
  std::unique_ptr<Preferences> prefs(new Preferences(file));
  if (!file.empty()) {
    // A file that cannot be opened leaves the stream failed and the map empty, and Open still
    // answers Ok.
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) {
      size_t tab = line.find('\t');
      // Lines without a tab are skipped, and a key that appears twice keeps its last value; keys
      // are stored as read, not passed through Key again.
      if (tab == std::string::npos) continue;
      prefs->values_[Unescape(line.substr(0, tab))] = Unescape(line.substr(tab + 1));
    }
  }
  *result = std::move(prefs);
  return Status::Ok();
}

std::optional<std::string> Preferences::Get(std::string_view region, std::string_view name) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = values_.find(Key(region, name));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

Status Preferences::Set(std::string_view region, std::string_view name, std::string_view value) {
  std::lock_guard<std::mutex> lock(mu_);
  values_[Key(region, name)] = std::string(value);
  return SaveLocked();
}

Status Preferences::Clear(std::string_view region, std::string_view name) {
  std::lock_guard<std::mutex> lock(mu_);
  values_.erase(Key(region, name));
  return SaveLocked();
}

Status Preferences::SaveLocked() const {
  // Runs with mu_ held by Set or Clear.
  if (file_.empty()) return Status::Ok();
  std::ostringstream text;
  for (const auto& [key, value] : values_) text << Escape(key) << '\t' << Escape(value) << '\n';
  std::filesystem::path tmp = file_;
  // The text goes to file_ with .tmp appended and is renamed over file_ only after the write
  // succeeded, so a failed write leaves file_ untouched.
  tmp += ".tmp";
  {
    // The inner scope closes the stream before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text.str();
    out.flush();
    if (!out) return Status::IoError("cannot write " + tmp.string());
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file_, ec);
  if (ec) return Status::IoError("cannot replace " + file_.string() + ": " + ec.message());
  return Status::Ok();
}

}  // namespace host::bridge

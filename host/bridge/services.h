// The host services behind the selectors, one function each; callbacks.cc maps selectors to
// them after reading the slots. Each answers 0 or a result code (VNtF when the thing asked for
// is absent). Private to the bridge.
#ifndef VYN_HOST_BRIDGE_SERVICES_H_
#define VYN_HOST_BRIDGE_SERVICES_H_

#include <optional>
#include <string>
#include <string_view>

#include "host/bridge/call_state.h"
#include "vyn/abi.h"

namespace host::bridge {

void WriteLog(CallState* s, std::string_view text, uint32_t kind);
VYNCode ReportError(CallState* s, std::string_view message, std::string_view explanation);

VYNCode RegisterText(CallState* s, VYNCode selector, std::string_view text);
VYNCode RegisterTag(CallState* s, std::string_view name, uint32_t flags);
// VRfA: reads the action name from the buffer and writes back the action path.
VYNCode RegisterAction(CallState* s, VYNSlot buffer, VYNSlot capacity_word);

// The index-th occurrence (0 first) of a tag parameter, name case ignored.
std::optional<std::string> TagParameter(const CallState* s, std::string_view name, uint32_t index);
// The index-th occurrence of a form (or action) argument with a non-empty value.
std::optional<std::string> FormArgument(const CallState* s, std::string_view name, uint32_t index);
// The position-th argument with a non-empty value; null past the end.
const NamedValue* FormArgumentAt(const CallState* s, uint32_t position);
std::optional<std::string> CgiVariable(const CallState* s, std::string_view name);
std::optional<std::string> Cookie(const CallState* s, std::string_view name);

VYNCode SetStatus(CallState* s, std::string_view digits, std::string_view text);
VYNCode AddHeader(CallState* s, std::string_view name, std::string_view value);

std::string VirtualHost(const CallState* s);
std::string FilesFolder(const CallState* s);
// VRCP: resolves the page-relative name in the buffer inside the site folder
// (ResolveModulePath) and writes the resolved path back; VNAu for a name it refuses.
VYNCode ResolvePath(CallState* s, VYNSlot buffer, VYNSlot size_word);
// Where a module may write a file (a printed quiz, a grade export): name taken relative to the
// page's folder (page_folder, a site path ending in "/"), so a page there includes the file by
// the same name. Refused: an empty name, an absolute one, any ".." step, a name ending in "/",
// a backslash, and a path whose real location (symbolic links followed) is outside the site.
bool ResolveModulePath(const std::filesystem::path& site_folder, std::string_view page_folder,
                       std::string_view name, std::filesystem::path* resolved);
// Joins a page-relative (or site-absolute, "/...") name to page_folder and removes "." and ".."
// steps, lexically. False when the name is empty, has a backslash, or climbs above the site.
bool NormalizeSitePath(std::string_view page_folder, std::string_view name, std::string* site_path);
// The site-confined resolution VRCP uses: page_folder is a site path ending in "/".
// Returns false when name is empty or leaves the site.
bool ResolveSitePath(const std::filesystem::path& site_folder, std::string_view page_folder,
                     std::string_view name, std::filesystem::path* resolved);

std::optional<std::string> GetPreference(const CallState* s, std::string_view name);
VYNCode SetPreference(CallState* s, std::string_view name, std::string_view value);
VYNCode ClearPreference(CallState* s, std::string_view name);

}  // namespace host::bridge

#endif  // VYN_HOST_BRIDGE_SERVICES_H_

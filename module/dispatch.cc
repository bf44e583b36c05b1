#include "module/dispatch.h"

#include "foundation/object.h"
#include "module/constants.h"
#include "module/preferences.h"

namespace module {
namespace {

// Registers the module, its tags and its action. Every step is tried whatever the earlier ones
// gave; any failure makes the answer VUnk.
VYNCode Initialise(const Host& host, const TagTable& table) {
  ModuleConstants& constants = Constants();
  bool ok = host.RegisterModuleName(constants.module_name);
  ok = host.RegisterModuleVersion(constants.module_version) && ok;
  ok = host.RegisterModuleAuthor(constants.module_author) && ok;
  ok = host.RegisterVersionUrl(constants.version_url) && ok;
  for (uint32_t i = 0; i < table.tag_count; ++i) {
    ok = host.RegisterTag(table.tags[i].name.Name(), table.tags[i].flags) && ok;
  }
  // The row's name is registered every time; the host rewrites this copy into its route.
  VYNString action = table.action.name.Name();
  if (host.RegisterAction(&action)) {
    constants.action_route = VYNIdentifier(action);
  } else {
    ok = false;
  }
  return ok ? VYN_OK : VYN_VUnk;
}

VYNCode RunTag(const Host& host, const TagTable& table, VYNString* output) {
  VYNIdentifier tag = host.TagName();
  // The preference is looked up by the name as the page wrote it; only exactly "no" disables.
  if (host.Preference(tag.Name(), "yes").Compare("no") == VYNString::kEqual) return VYN_OK;
  for (uint32_t i = 0; i < table.tag_count; ++i) {
    const TagRow& row = table.tags[i];
    if (tag == row.name) return row.handler != nullptr ? row.handler(host, output) : VYN_OK;
  }
  return VYN_OK;
}

VYNCode RunAction(const Host& host, const TagTable& table, VYNString* output) {
  const VYNIdentifier& route = Constants().action_route;
  // Before any registration an empty action name must not reach the handler.
  if (route.Name().IsEmpty() || !(host.ActionName() == route)) return VYN_OK;
  return table.action.handler != nullptr ? table.action.handler(host, output) : VYN_OK;
}

}  // namespace

VYNCode Dispatch(const VYNRequestContext* context, const TagTable& table) {
  Host host(context);
  VYNString output;
  VYNCode result;
  switch (context->message) {
    case VYN_VIni:
      // From here on every block comes from the host and goes back to it.
      VYNSetAllocationHooks(context->allocate, context->free);
      return Initialise(host, table);
    case VYN_VTag: result = RunTag(host, table, &output); break;
    case VYN_VAct: result = RunAction(host, table, &output); break;
    case VYN_VGPr:
      output = BuildPreferencesForm(host, table);
      result = VYN_OK;
      break;
    case VYN_VSPr:
      ApplyPreferencesForm(host, table);
      result = VYN_OK;
      break;
    case VYN_VTrm: return VYN_OK;
    default: return VYN_VUnF;
  }
  host.WriteOutput(output);  // its result does not change the message's
  return result;
}

}  // namespace module

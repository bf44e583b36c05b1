#include "module/dispatch.h"

#include "foundation/object.h"
#include "module/preferences.h"

namespace module {
namespace {

// Registers the module, its tags and its action. Every step is tried whatever the earlier ones
// gave; any failure makes the answer VUnk.
VYNCode Initialise(const Host& host) {
  ModuleConstants& constants = Constants();
  bool ok = host.RegisterModuleName(constants.module_name);
  ok = host.RegisterModuleVersion(constants.module_version) && ok;
  ok = host.RegisterModuleAuthor(constants.module_author) && ok;
  ok = host.RegisterVersionUrl(constants.version_url) && ok;
  for (uint32_t i = 0; i < kTagCount; ++i) {
    ok = host.RegisterTag(constants.tag_name_texts[i], constants.tag_flags[i]) && ok;
  }
  VYNString action = constants.action_name.Name();
  if (host.RegisterAction(&action)) {
    constants.action_name = VYNIdentifier(action);
  } else {
    ok = false;
  }
  return ok ? VYN_OK : VYN_VUnk;
}

VYNCode RunTag(const Host& host, const Handlers& handlers, VYNString* output) {
  VYNIdentifier tag = host.TagName();
  // The preference is looked up by the name as the page wrote it; only exactly "no" disables.
  if (host.Preference(tag.Name(), "yes").Compare("no") == VYNString::kEqual) return VYN_OK;
  const ModuleConstants& constants = Constants();
  for (uint32_t i = 0; i < kTagCount; ++i) {
    if (tag == constants.tag_names[i]) {
      return handlers.tags[i] != nullptr ? handlers.tags[i](host, output) : VYN_OK;
    }
  }
  return VYN_OK;
}

VYNCode RunAction(const Host& host, const Handlers& handlers, VYNString* output) {
  if (!(host.ActionName() == Constants().action_name)) return VYN_OK;
  return handlers.action != nullptr ? handlers.action(host, output) : VYN_OK;
}

}  // namespace

VYNCode Dispatch(const VYNRequestContext* context, const Handlers& handlers) {
  Host host(context);
  VYNString output;
  VYNCode result;
  switch (context->message) {
    case VYN_VIni:
      // From here on every block comes from the host and goes back to it.
      VYNSetAllocationHooks(context->allocate, context->free);
      return Initialise(host);
    case VYN_VTag:
      result = RunTag(host, handlers, &output);
      break;
    case VYN_VAct:
      result = RunAction(host, handlers, &output);
      break;
    case VYN_VGPr:
      output = BuildPreferencesForm(host);
      result = VYN_OK;
      break;
    case VYN_VSPr:
      ApplyPreferencesForm(host);
      result = VYN_OK;
      break;
    case VYN_VTrm:
      return VYN_OK;
    default:
      return VYN_VUnF;
  }
  host.WriteOutput(output);  // its result does not change the message's
  return result;
}

}  // namespace module

// A small module used by the host's tests in place of the real one. It registers two tags
// (probeContainer with flag 0x10, probeTag with 0x20) and the action "Probe", and its tag
// handler calls the host services the way the real module does: in-texts whose size counts the
// NUL, out-texts starting at 32 bytes with one retry on VBtS, buffers from the host allocator.
//
// probeTag mode="...":
//   echo      writes [name=value] for every occurrence of the parameter "p"
//   args      writes the form arguments by name ("a", every occurrence) and by position
//   request   writes the cookie "c" and every CGI variable named by a "cgi" parameter
//   vars      sets page variable v1 from "value", then writes host tags for the host to expand
//   fail      reports message/explanation, sets "status"/"challenge" when given, returns "code"
//   headers   adds two Set-Cookie headers, a Location and status 302
//   services  writes VVrH, VUPF, VGID, VRCP of "path", logs a line
//   getvar    writes the page variable named by "name"
//   long      writes "size" bytes of "x"
//   sleep     waits "ms" milliseconds (below 1000), then writes "slept"
//   count     a vote: in one database session reads the unsigned field Count of the first record
//             of the database "db", then writes [read=N], sets page variable "seen" to N, adds
//             the cookie read=N, logs "read N" and writes a vynSendMail whose subject is
//             "read N"; when "sync" names a folder, it then creates sync/read and waits for
//             sync/go (5 s at most); last it stores N + 1 and ends the session, or only ends
//             it when the file named by "readOnlyIf" exists. A failed database call ends the
//             tag with VGen.
// probeContainer writes "<body>" + its body + "</body>".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "vyn/abi.h"

namespace {

struct Host {
  VYNRequestContext* cx;

  VYNCode Call(VYNCode sel, VYNSlot a1 = 0, VYNSlot a2 = 0, VYNSlot a3 = 0, VYNSlot a4 = 0,
               VYNSlot a5 = 0) {
    return cx->host_callback(cx->user_data, sel, a1, a2, a3, a4, a5);
  }

  // Calls with one in-text (in1) and reads one out-text, as the module's wrappers do.
  bool InOut(VYNCode sel, const std::string& in1, std::string* out, uint32_t option = 0,
             bool with_option = false) {
    uint32_t in_size = static_cast<uint32_t>(in1.size() + 1);
    uint32_t cap = 32;
    char* buf = static_cast<char*>(cx->allocate(cap));
    VYNSlot opt = with_option ? reinterpret_cast<VYNSlot>(&option) : 0;
    VYNCode rc =
        Call(sel, reinterpret_cast<VYNSlot>(in1.c_str()), reinterpret_cast<VYNSlot>(&in_size),
             reinterpret_cast<VYNSlot>(buf), reinterpret_cast<VYNSlot>(&cap), opt);
    if (rc == VYN_VBtS) {
      cx->free(buf);
      buf = static_cast<char*>(cx->allocate(cap));
      rc = Call(sel, reinterpret_cast<VYNSlot>(in1.c_str()), reinterpret_cast<VYNSlot>(&in_size),
                reinterpret_cast<VYNSlot>(buf), reinterpret_cast<VYNSlot>(&cap), opt);
    }
    if (rc == VYN_OK) out->assign(buf, cap);
    cx->free(buf);
    return rc == VYN_OK;
  }

  // One out-text in slots a1/a2.
  bool Out(VYNCode sel, std::string* out, uint32_t initial = 32) {
    uint32_t cap = initial;
    char* buf = static_cast<char*>(cx->allocate(cap));
    VYNCode rc = Call(sel, reinterpret_cast<VYNSlot>(buf), reinterpret_cast<VYNSlot>(&cap));
    if (rc == VYN_VBtS) {
      cx->free(buf);
      buf = static_cast<char*>(cx->allocate(cap));
      rc = Call(sel, reinterpret_cast<VYNSlot>(buf), reinterpret_cast<VYNSlot>(&cap));
    }
    if (rc == VYN_OK) out->assign(buf, cap);
    cx->free(buf);
    return rc == VYN_OK;
  }

  VYNCode In(VYNCode sel, const std::string& a, uint32_t* flags = nullptr) {
    uint32_t size = static_cast<uint32_t>(a.size() + 1);
    return Call(sel, reinterpret_cast<VYNSlot>(a.c_str()), reinterpret_cast<VYNSlot>(&size), 0, 0,
                reinterpret_cast<VYNSlot>(flags));
  }

  VYNCode In2(VYNCode sel, const std::string& a, const std::string& b) {
    uint32_t sa = static_cast<uint32_t>(a.size() + 1);
    uint32_t sb = static_cast<uint32_t>(b.size() + 1);
    return Call(sel, reinterpret_cast<VYNSlot>(a.c_str()), reinterpret_cast<VYNSlot>(&sa),
                reinterpret_cast<VYNSlot>(b.c_str()), reinterpret_cast<VYNSlot>(&sb));
  }

  bool Param(const std::string& name, std::string* v, uint32_t index = 0) {
    return InOut(VYN_VTPm, name, v, index, true);
  }
  std::string ParamOr(const std::string& name, const std::string& def) {
    std::string v;
    return Param(name, &v) ? v : def;
  }

  bool ArgAt(uint32_t pos, std::string* name, std::string* value) {
    uint32_t ncap = 32, vcap = 32;
    std::vector<char> nb(ncap), vb(vcap);
    VYNCode rc = Call(VYN_VFAI, reinterpret_cast<VYNSlot>(nb.data()),
                      reinterpret_cast<VYNSlot>(&ncap), reinterpret_cast<VYNSlot>(vb.data()),
                      reinterpret_cast<VYNSlot>(&vcap), reinterpret_cast<VYNSlot>(&pos));
    if (rc == VYN_VBtS) {
      nb.resize(ncap);
      vb.resize(vcap);
      rc = Call(VYN_VFAI, reinterpret_cast<VYNSlot>(nb.data()), reinterpret_cast<VYNSlot>(&ncap),
                reinterpret_cast<VYNSlot>(vb.data()), reinterpret_cast<VYNSlot>(&vcap),
                reinterpret_cast<VYNSlot>(&pos));
    }
    if (rc != VYN_OK) return false;
    name->assign(nb.data(), ncap);
    value->assign(vb.data(), vcap);
    return true;
  }

  VYNCode Db(VYNCode sel, VYNSlot a1 = 0, VYNSlot a2 = 0, VYNSlot a3 = 0, VYNSlot a4 = 0,
             VYNSlot a5 = 0, VYNSlot a6 = 0) {
    return cx->database_callback(cx->user_data, sel, a1, a2, a3, a4, a5, a6);
  }

  void Write(const std::string& text) {
    if (text.empty()) return;
    uint32_t length = static_cast<uint32_t>(text.size());  // no NUL for VWtS
    Call(VYN_VWtS, reinterpret_cast<VYNSlot>(text.data()), reinterpret_cast<VYNSlot>(&length));
  }
};

VYNCode CodeOf(const std::string& text) {
  if (text.size() != 4) return VYN_VGen;
  return VYN_CODE(text[0], text[1], text[2], text[3]);
}

const char* const kTags[] = {"probeTag", "probeContainer"};

VYNCode Initialise(Host& h) {
  VYNCode rc = 0;
  rc |= h.In(VYN_VRMN, "Probe Module");
  rc |= h.In(VYN_VRMV, "1.0");
  rc |= h.In(VYN_VRMA, "vynhost tests");
  rc |= h.In(VYN_VRVt, "http://127.0.0.1/probe");
  uint32_t standalone = VYN_TAG_STANDALONE;
  uint32_t container = VYN_TAG_CONTAINER;
  rc |= h.In(VYN_VRfT, "probeTag", &standalone);
  rc |= h.In(VYN_VRfT, "probeContainer", &container);
  uint32_t cap = 32;
  char* buf = static_cast<char*>(h.cx->allocate(cap));
  std::strcpy(buf, "Probe");
  VYNCode a = h.Call(VYN_VRfA, reinterpret_cast<VYNSlot>(buf), reinterpret_cast<VYNSlot>(&cap));
  if (a == VYN_VBtS) {
    h.cx->free(buf);
    buf = static_cast<char*>(h.cx->allocate(cap));
    a = h.Call(VYN_VRfA, reinterpret_cast<VYNSlot>(buf), reinterpret_cast<VYNSlot>(&cap));
  }
  h.cx->free(buf);
  return rc == 0 && a == 0 ? 0 : VYN_VUnk;
}

bool FileExists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f != nullptr) std::fclose(f);
  return f != nullptr;
}

VYNCode Vote(Host& h, std::string* out) {
  std::string db = h.ParamOr("db", "");
  uint32_t db_size = static_cast<uint32_t>(db.size() + 1);
  uint32_t mode = VYN_OPEN_NORMAL;
  uint32_t handle = 0;
  auto H = reinterpret_cast<VYNSlot>(&handle);
  const std::string field = "Count";
  uint32_t field_size = static_cast<uint32_t>(field.size() + 1);
  auto F = reinterpret_cast<VYNSlot>(field.c_str());
  auto FS = reinterpret_cast<VYNSlot>(&field_size);
  uint32_t type = VYN_VALUE_UNSIGNED;
  uint32_t count = 0;
  uint32_t four = 4;
  if (h.Db(VYN_VIni) != 0 ||
      h.Db(VYN_VDOp, H, reinterpret_cast<VYNSlot>(db.c_str()), reinterpret_cast<VYNSlot>(&db_size),
           0, 0, reinterpret_cast<VYNSlot>(&mode)) != 0 ||
      h.Db(VYN_VMFR, H) != 0 ||
      h.Db(VYN_VFGV, H, F, FS, reinterpret_cast<VYNSlot>(&count), reinterpret_cast<VYNSlot>(&four),
           reinterpret_cast<VYNSlot>(&type)) != 0) {
    return VYN_VGen;
  }
  const std::string n = std::to_string(count);
  *out += "[read=" + n + "]";
  h.In2(VYN_VSPV, "seen", n);
  h.In2(VYN_VSRH, "Set-Cookie", "read=" + n);
  uint32_t kind = 0;
  h.In(VYN_VWtL, "read " + n, &kind);
  *out +=
      "<vynSendMail to=\"a@example.test\" from=\"b@example.test\" mailServer=\"127.0.0.1\" "
      "subject=\"read " +
      n + "\">read " + n + "</vynSendMail>";
  std::string sync;
  if (h.Param("sync", &sync)) {
    if (std::FILE* f = std::fopen((sync + "/read").c_str(), "wb")) std::fclose(f);
    for (int i = 0; i < 5000 && !FileExists(sync + "/go"); ++i) {
      struct timespec ms = {0, 1000000L};
      nanosleep(&ms, nullptr);
    }
  }
  std::string read_only;
  if (h.Param("readOnlyIf", &read_only) && FileExists(read_only)) {
    return h.Db(VYN_VTrm) != 0 ? VYN_VGen : 0;
  }
  count += 1;
  four = 4;
  if (h.Db(VYN_VFSV, H, F, FS, reinterpret_cast<VYNSlot>(&count), reinterpret_cast<VYNSlot>(&four),
           reinterpret_cast<VYNSlot>(&type)) != 0 ||
      h.Db(VYN_VRUp, H) != 0 || h.Db(VYN_VTrm) != 0) {
    return VYN_VGen;
  }
  return 0;
}

VYNCode ProbeTag(Host& h, std::string* out) {
  std::string mode = h.ParamOr("mode", "echo");
  if (mode == "echo") {
    std::string v;
    for (uint32_t k = 0; h.Param("p", &v, k); ++k) *out += "[p=" + v + "]";
    return 0;
  }
  if (mode == "args") {
    std::string v;
    for (uint32_t k = 0; h.InOut(VYN_VFAr, "a", &v, k, true); ++k) *out += "[a=" + v + "]";
    std::string n;
    for (uint32_t k = 0; h.ArgAt(k, &n, &v); ++k) *out += "(" + n + "=" + v + ")";
    return 0;
  }
  if (mode == "request") {
    std::string v;
    *out += h.InOut(VYN_VGCk, "c", &v) ? "[c=" + v + "]" : "[c absent]";
    for (uint32_t k = 0; h.Param("cgi", &v, k); ++k) {
      std::string value;
      *out += h.InOut(VYN_VCGI, v, &value) ? "[" + v + "=" + value + "]" : "[" + v + " absent]";
    }
    return 0;
  }
  if (mode == "vars") {
    h.In2(VYN_VSPV, "v1", h.ParamOr("value", ""));
    *out +=
        "{vynGet name=\"v1\"}|{vynArg name=\"a\"}|{vynInclude file=\"inc.html\"}|"
        "<vynDate format=\"longYear\">";
    return 0;
  }
  if (mode == "getvar") {
    std::string v;
    *out += h.InOut(VYN_VGPV, h.ParamOr("name", ""), &v) ? v : "[absent]";
    return 0;
  }
  if (mode == "fail") {
    h.In2(VYN_VSEI, h.ParamOr("message", "m"), h.ParamOr("explanation", "e"));
    std::string status;
    if (h.Param("status", &status)) {
      char digits[16] = {0};
      std::snprintf(digits, sizeof digits, "%s", status.c_str());
      uint32_t sixteen = 16;
      std::string text = "Unauthorized";
      uint32_t ts = static_cast<uint32_t>(text.size() + 1);
      h.Call(VYN_VHRS, reinterpret_cast<VYNSlot>(digits), reinterpret_cast<VYNSlot>(&sixteen),
             reinterpret_cast<VYNSlot>(text.c_str()), reinterpret_cast<VYNSlot>(&ts));
    }
    std::string challenge;
    if (h.Param("challenge", &challenge)) h.In2(VYN_VSRH, "WWW-Authenticate", challenge);
    *out += "partial output";
    return CodeOf(h.ParamOr("code", "VGen"));
  }
  if (mode == "headers") {
    h.In2(VYN_VSRH, "Set-Cookie", "a=1");
    h.In2(VYN_VSRH, "Set-Cookie", "b=2");
    h.In2(VYN_VSRH, "Location", "/elsewhere");
    char digits[16] = "302";
    uint32_t sixteen = 16;
    std::string text = "Found";
    uint32_t ts = static_cast<uint32_t>(text.size() + 1);
    h.Call(VYN_VHRS, reinterpret_cast<VYNSlot>(digits), reinterpret_cast<VYNSlot>(&sixteen),
           reinterpret_cast<VYNSlot>(text.c_str()), reinterpret_cast<VYNSlot>(&ts));
    VYNCode bad = h.In2(VYN_VSRH, "X-Bad", "a\r\nInjected: 1");
    *out += bad == 0 ? "[injection accepted]" : "[injection refused]";
    return 0;
  }
  if (mode == "services") {
    std::string v;
    *out += h.Out(VYN_VVrH, &v) ? "[vhost=" + v + "]" : "[vhost failed]";
    *out += h.Out(VYN_VUPF, &v, 256) ? "[files=" + v + "]" : "[files failed]";
    uint32_t id = 0;
    h.Call(VYN_VGID, 0, 0, 0, 0, reinterpret_cast<VYNSlot>(&id));
    *out += "[id=" + std::to_string(id) + "]";
    std::string path = h.ParamOr("path", "");
    uint32_t size = static_cast<uint32_t>(path.size() + 1);
    char* buf = static_cast<char*>(h.cx->allocate(size));
    std::memcpy(buf, path.c_str(), size);
    VYNCode rc = h.Call(VYN_VRCP, reinterpret_cast<VYNSlot>(buf), reinterpret_cast<VYNSlot>(&size));
    if (rc == VYN_VBtS) {
      char* bigger = static_cast<char*>(h.cx->allocate(size));
      std::memcpy(bigger, path.c_str(), path.size() + 1);
      h.cx->free(buf);
      buf = bigger;
      rc = h.Call(VYN_VRCP, reinterpret_cast<VYNSlot>(buf), reinterpret_cast<VYNSlot>(&size));
    }
    *out += rc == 0 ? "[path=" + std::string(buf, size) + "]" : "[path refused]";
    h.cx->free(buf);
    uint32_t kind = VYN_VLgE;
    h.In(VYN_VWtL, "probe log line", &kind);
    return 0;
  }
  if (mode == "sleep") {
    struct timespec ts = {0, 1000000L * std::atoi(h.ParamOr("ms", "0").c_str())};
    nanosleep(&ts, nullptr);
    *out += "slept";
    return 0;
  }
  if (mode == "count") return Vote(h, out);
  if (mode == "long") {
    *out += std::string(static_cast<size_t>(std::atoi(h.ParamOr("size", "0").c_str())), 'x');
    return 0;
  }
  return VYN_VIMd;
}

VYNCode TagMessage(Host& h) {
  std::string name;
  if (!h.Out(VYN_VTag, &name)) return 0;
  std::string pref;
  if (h.InOut(VYN_VGPr, name, &pref) && pref == "no") return 0;  // switched off in this region
  std::string out;
  VYNCode rc = 0;
  if (name.size() == 8 && strncasecmp(name.c_str(), "probeTag", 8) == 0) {
    rc = ProbeTag(h, &out);
  } else if (strcasecmp(name.c_str(), "probeContainer") == 0) {
    std::string body;
    uint32_t cap = 63;
    char* buf = static_cast<char*>(h.cx->allocate(cap));
    VYNCode b = h.Call(VYN_VTBd, reinterpret_cast<VYNSlot>(buf), reinterpret_cast<VYNSlot>(&cap));
    if (b == VYN_VBtS) {
      h.cx->free(buf);
      buf = static_cast<char*>(h.cx->allocate(cap));
      b = h.Call(VYN_VTBd, reinterpret_cast<VYNSlot>(buf), reinterpret_cast<VYNSlot>(&cap));
    }
    if (b == 0) body.assign(buf, cap);
    h.cx->free(buf);
    out = "<body>" + body + "</body>";
  }
  h.Write(out);
  return rc;
}

VYNCode ActionMessage(Host& h) {
  std::string name, x;
  h.Out(VYN_VAct, &name, 64);
  if (!h.InOut(VYN_VPAr, "x", &x)) x = "[absent]";
  std::string body = "action " + name + " x=" + x;
  h.Write("HTTP/1.0 200 OK\r\nServer: unknown\r\nContent-Type: text/plain\r\nContent-Length: " +
          std::to_string(body.size()) + "\r\n\r\n" + body);
  return 0;
}

VYNCode PrefsForm(Host& h) {
  std::string out = "<table>";
  for (const char* tag : kTags) {
    std::string v;
    bool on = !h.InOut(VYN_VGPr, tag, &v) || v == "yes";
    out += std::string("<tr><td><input type=\"checkbox\" name=\"") + tag + "\" value=\"yes\"" +
           (on ? " CHECKED" : "") + ">" + tag + "</td></tr>";
  }
  h.Write(out + "</table>");
  return 0;
}

VYNCode PrefsApply(Host& h) {
  for (const char* tag : kTags) {
    std::string v;
    if (!h.InOut(VYN_VFAr, tag, &v, 0, true) || v == "no") {
      h.In2(VYN_VSPr, tag, "no");
    } else {
      h.In(VYN_VRPr, tag);
    }
  }
  return 0;
}

}  // namespace

extern "C" VYN_EXPORT VYNCode ProcessVYNRequest(VYNRequestContext* context) {
  Host h{context};
  switch (context->message) {
    case VYN_VIni: return Initialise(h);
    case VYN_VTag: return TagMessage(h);
    case VYN_VAct: return ActionMessage(h);
    case VYN_VGPr: return PrefsForm(h);
    case VYN_VSPr: return PrefsApply(h);
    case VYN_VTrm: {
      uint32_t kind = 0;
      h.In(VYN_VWtL, "probe terminating", &kind);
      return 0;
    }
  }
  return VYN_VUnF;
}

#include "vyn/abi.h"

VYNCode ProcessVYNRequest(VYNRequestContext* context) {
  (void)context;
  return VYN_VUnF;
}

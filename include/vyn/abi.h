/*
 * The boundary between a page host and the Annex Module.
 *
 * This header is the whole contract at the binary level: the request context the host passes to
 * ProcessVYNRequest, the two service callbacks, the allocator pair, and the four-character codes
 * that name messages, services and results. The module (libannex.so) and the host (vynhost) both
 * include it; nothing else crosses between them.
 *
 * Conventions:
 *  (1) Four-character codes pack their characters big-endian, the first character in the most
 *      significant byte: VYN_CODE('V','T','a','g'). 0 means success everywhere.
 *  (2) Every slot that may carry a pointer is pointer-sized (VYNSlot); everything else stays
 *      32 bits: codes, results, size words, database handles, record numbers, option words.
 *      A slot a service does not take is 0.
 *  (3) Sizes travel by address as 32-bit words. An in-text is (bytes, &size) where size counts the
 *      terminating NUL, except VWtS whose size is the length without it. An out-text is
 *      (buffer, &capacity): on success the host stores the value's byte count in the word; when
 *      the buffer is too small it stores the size it needs and returns VYN_VBtS.
 *  (4) Memory the module allocates after VIni comes from the context's allocate function and goes
 *      back through its free function; both may be called from several threads at once.
 *  (5) The host owns the context and everything behind it; the module only reads it, and every
 *      message is handled to its end on the calling thread.
 */
#ifndef VYN_ABI_H_
#define VYN_ABI_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A four-character code: message, selector, result, log kind. */
typedef uint32_t VYNCode;

#define VYN_CODE(a, b, c, d)                                                   \
  ((VYNCode)(((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | \
             ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d)))

/* One callback argument: wide enough for a pointer, or a small integer (0 when unused). */
typedef uintptr_t VYNSlot;

/* General services: (user data, selector, a1..a5) -> result. */
typedef VYNCode (*VYNHostCallback)(void* user_data, VYNCode selector, VYNSlot a1, VYNSlot a2,
                                   VYNSlot a3, VYNSlot a4, VYNSlot a5);
/* Database services: (user data, selector, a1..a6) -> result. */
typedef VYNCode (*VYNDatabaseCallback)(void* user_data, VYNCode selector, VYNSlot a1, VYNSlot a2,
                                       VYNSlot a3, VYNSlot a4, VYNSlot a5, VYNSlot a6);
/* Allocate a block of the given size, or return null. */
typedef void* (*VYNAllocate)(uint32_t size);
/* Free a block returned by the matching VYNAllocate; null is allowed. */
typedef void (*VYNFree)(void* block);

/* The request context. On a 32-bit build the fields sit at the original offsets 8..28. */
typedef struct VYNRequestContext {
  uintptr_t host_private[2];             /* the host's own; the module never reads them */
  void* user_data;                       /* passed back as the first argument of every callback */
  VYNCode message;                       /* VIni, VTag, VAct, VGPr, VSPr, VTrm */
  VYNHostCallback host_callback;         /* general services */
  VYNDatabaseCallback database_callback; /* database services */
  VYNAllocate allocate;                  /* host allocate */
  VYNFree free;                          /* host free */
} VYNRequestContext;

#if defined(__cplusplus) && UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(VYNRequestContext, user_data) == 8, "user data at 8");
static_assert(offsetof(VYNRequestContext, message) == 12, "message at 12");
static_assert(offsetof(VYNRequestContext, host_callback) == 16, "host callback at 16");
static_assert(offsetof(VYNRequestContext, database_callback) == 20, "database callback at 20");
static_assert(offsetof(VYNRequestContext, allocate) == 24, "allocate at 24");
static_assert(offsetof(VYNRequestContext, free) == 28, "free at 28");
#elif defined(__cplusplus)
static_assert(sizeof(VYNSlot) == sizeof(void*), "slots hold pointers");
static_assert(offsetof(VYNRequestContext, user_data) == 16, "user data after the host's words");
static_assert(offsetof(VYNRequestContext, message) == 24, "message is 32 bits");
static_assert(offsetof(VYNRequestContext, host_callback) == 32, "pointers are 8-aligned");
static_assert(offsetof(VYNRequestContext, free) == 56, "free is the last slot");
#endif

/* The module's single export. Returns 0 or a result code. */
#if defined(__GNUC__)
#define VYN_EXPORT __attribute__((visibility("default")))
#else
#define VYN_EXPORT
#endif
VYN_EXPORT VYNCode ProcessVYNRequest(VYNRequestContext* context);
typedef VYNCode (*VYNProcessRequest)(VYNRequestContext* context);
#define VYN_ENTRY_NAME "ProcessVYNRequest"

/* One code a line, its comment beside it. */
/* clang-format off */
/* Messages from the host. VIni, VTag, VAct, VGPr, VSPr and VTrm double as selectors below. */
#define VYN_VIni VYN_CODE('V', 'I', 'n', 'i') /* initialise (also: start the database system) */
#define VYN_VTag VYN_CODE('V', 'T', 'a', 'g') /* a tag was met (also: current tag name) */
#define VYN_VAct VYN_CODE('V', 'A', 'c', 't') /* an action request (also: current action name) */
#define VYN_VGPr VYN_CODE('V', 'G', 'P', 'r') /* build the preferences form (also: get a pref) */
#define VYN_VSPr VYN_CODE('V', 'S', 'P', 'r') /* apply the preferences form (also: set a pref) */
#define VYN_VTrm VYN_CODE('V', 'T', 'r', 'm') /* terminate (also: end the database system) */

/* General services of the host callback. */
#define VYN_VWtS VYN_CODE('V', 'W', 't', 'S') /* write output: text, &length (no NUL) */
#define VYN_VWtL VYN_CODE('V', 'W', 't', 'L') /* write to the log: in, 0, 0, &kind */
#define VYN_VSEI VYN_CODE('V', 'S', 'E', 'I') /* report an error: in message, in explanation */
#define VYN_VRMN VYN_CODE('V', 'R', 'M', 'N') /* register module name */
#define VYN_VRMV VYN_CODE('V', 'R', 'M', 'V') /* register module version */
#define VYN_VRMA VYN_CODE('V', 'R', 'M', 'A') /* register module author */
#define VYN_VRVt VYN_CODE('V', 'R', 'V', 't') /* register version-tracking URL */
#define VYN_VRfT VYN_CODE('V', 'R', 'f', 'T') /* register a tag: in name, 0, 0, &flags */
#define VYN_VRfA VYN_CODE('V', 'R', 'f', 'A') /* register the action: buffer, &capacity (in/out) */
#define VYN_VTPm VYN_CODE('V', 'T', 'P', 'm') /* tag parameter: in name, out value, &option */
#define VYN_VTBd VYN_CODE('V', 'T', 'B', 'd') /* tag body: out */
#define VYN_VFAr VYN_CODE('V', 'F', 'A', 'r') /* form argument by name: in, out, &option */
#define VYN_VFAI VYN_CODE('V', 'F', 'A', 'I') /* form argument by position: out name, out value, &index */
#define VYN_VPAr VYN_CODE('V', 'P', 'A', 'r') /* action argument: in name, out value, &option */
#define VYN_VCGI VYN_CODE('V', 'C', 'G', 'I') /* CGI variable: in name, out value */
#define VYN_VGCk VYN_CODE('V', 'G', 'C', 'k') /* cookie: in name, out value */
#define VYN_VSPV VYN_CODE('V', 'S', 'P', 'V') /* set page variable: in name, in value */
#define VYN_VGPV VYN_CODE('V', 'G', 'P', 'V') /* get page variable: in name, out value */
#define VYN_VHRS VYN_CODE('V', 'H', 'R', 'S') /* HTTP status: digits[16], &16, in status text */
#define VYN_VSRH VYN_CODE('V', 'S', 'R', 'H') /* add response header: in name, in value */
#define VYN_VVrH VYN_CODE('V', 'V', 'r', 'H') /* virtual host name: out */
#define VYN_VUPF VYN_CODE('V', 'U', 'P', 'F') /* folder for module files: out */
#define VYN_VRCP VYN_CODE('V', 'R', 'C', 'P') /* check and resolve a path: buffer, &size (in/out) */
#define VYN_VRPr VYN_CODE('V', 'R', 'P', 'r') /* clear a region preference: in name */
#define VYN_VGID VYN_CODE('V', 'G', 'I', 'D') /* 32-bit host number: 0, 0, 0, 0, &word */

/* Database services of the database callback ("H" is the address of a 32-bit handle). */
#define VYN_VDOp VYN_CODE('V', 'D', 'O', 'p') /* open: &H, in name, in "", &mode */
#define VYN_VDCl VYN_CODE('V', 'D', 'C', 'l') /* close: H */
#define VYN_VDNm VYN_CODE('V', 'D', 'N', 'm') /* name: H, out */
#define VYN_VDDl VYN_CODE('V', 'D', 'D', 'l') /* delete a database: 0, in name */
#define VYN_VFAd VYN_CODE('V', 'F', 'A', 'd') /* add field: H, in name, 0, 0, &descriptor */
#define VYN_VFDl VYN_CODE('V', 'F', 'D', 'l') /* delete field: H, in name */
#define VYN_VFCt VYN_CODE('V', 'F', 'C', 't') /* field count: H, 0, 0, 0, 0, &count */
#define VYN_VFFI VYN_CODE('V', 'F', 'F', 'I') /* field index: H, in name, 0, 0, &index */
#define VYN_VFII VYN_CODE('V', 'F', 'I', 'I') /* field at index: H, out name, 0, 0, &index/descriptor */
#define VYN_VRCr VYN_CODE('V', 'R', 'C', 'r') /* start a new record: H */
#define VYN_VRAd VYN_CODE('V', 'R', 'A', 'd') /* store the new record: H */
#define VYN_VRUp VYN_CODE('V', 'R', 'U', 'p') /* store the changed current record: H */
#define VYN_VRDl VYN_CODE('V', 'R', 'D', 'l') /* delete record number: H, &n, &4, 0, 0, &type */
#define VYN_VRDA VYN_CODE('V', 'R', 'D', 'A') /* delete all records: H */
#define VYN_VRCt VYN_CODE('V', 'R', 'C', 't') /* record count: H, ..., &count */
#define VYN_VFSV VYN_CODE('V', 'F', 'S', 'V') /* set field: H, in name, &value, &size, &type */
#define VYN_VFGV VYN_CODE('V', 'F', 'G', 'V') /* get field: H, in name, buffer, &size, &type */
#define VYN_VSEc VYN_CODE('V', 'S', 'E', 'c') /* search: H, in expression */
#define VYN_VSRC VYN_CODE('V', 'S', 'R', 'C') /* search result count: H, ..., &count */
#define VYN_VSCl VYN_CODE('V', 'S', 'C', 'l') /* clear the search: H */
#define VYN_VMFR VYN_CODE('V', 'M', 'F', 'R') /* move to first record: H */
#define VYN_VMLR VYN_CODE('V', 'M', 'L', 'R') /* move to last record: H */
#define VYN_VMPR VYN_CODE('V', 'M', 'P', 'R') /* move to previous record: H */
#define VYN_VMNR VYN_CODE('V', 'M', 'N', 'R') /* move to next record: H */
#define VYN_VMTR VYN_CODE('V', 'M', 'T', 'R') /* move to record number: H, &n, &4, 0, 0, &type */
#define VYN_VMJp VYN_CODE('V', 'M', 'J', 'p') /* skip forward: H, 0, 0, 0, 0, &count */

/* Result codes. */
#define VYN_OK 0u
#define VYN_VGen VYN_CODE('V', 'G', 'e', 'n') /* failure, already reported */
#define VYN_VIMd VYN_CODE('V', 'I', 'M', 'd') /* invalid mode value */
#define VYN_VMRP VYN_CODE('V', 'M', 'R', 'P') /* missing required parameter */
#define VYN_VNAu VYN_CODE('V', 'N', 'A', 'u') /* not authorised, or a file path refused */
#define VYN_VNtF VYN_CODE('V', 'N', 't', 'F') /* not found */
#define VYN_VMRV VYN_CODE('V', 'M', 'R', 'V') /* export without a file name */
#define VYN_VUnk VYN_CODE('V', 'U', 'n', 'k') /* initialisation or file failure */
#define VYN_VUnF VYN_CODE('V', 'U', 'n', 'F') /* message not handled */
#define VYN_VUnq VYN_CODE('V', 'U', 'n', 'q') /* unique value already stored */
#define VYN_VBOF VYN_CODE('V', 'B', 'O', 'F') /* before the first record */
#define VYN_VEOF VYN_CODE('V', 'E', 'O', 'F') /* past the last record */
#define VYN_VBtS VYN_CODE('V', 'B', 't', 'S') /* out buffer too small; size word holds the need */

/* Log kind passed with VWtL. */
#define VYN_VLgE VYN_CODE('V', 'L', 'g', 'E')

/* Value type tags of VFSV / VFGV / VRDl / VMTR. */
#define VYN_VALUE_TEXT 0x20000000u     /* bytes; size = length + 1 when writing */
#define VYN_VALUE_SIGNED 0x30000000u   /* int32_t, size 4 */
#define VYN_VALUE_UNSIGNED 0x40000000u /* uint32_t, size 4 */
#define VYN_VALUE_FLOAT 0x50000000u    /* double, size 8 */

/* Field descriptor: flags << 24 | type << 16 | length. */
#define VYN_FIELD_INDEXED 0x02u
#define VYN_FIELD_UNIQUE 0x04u /* always with VYN_FIELD_INDEXED */
#define VYN_FIELD_BOOLEAN 1u
#define VYN_FIELD_INTEGER 2u
#define VYN_FIELD_UINTEGER 3u
#define VYN_FIELD_FLOAT 4u
#define VYN_FIELD_DECIMAL 5u
#define VYN_FIELD_TEXT 6u
#define VYN_FIELD_LONG_TEXT 7u
#define VYN_FIELD_DESCRIPTOR(flags, type, length) \
  (((uint32_t)(flags) << 24) | ((uint32_t)(type) << 16) | ((uint32_t)(length)&0xFFFFu))
#define VYN_FIELD_FLAGS(d) (((uint32_t)(d) >> 24) & 0xFFu)
#define VYN_FIELD_TYPE(d) (((uint32_t)(d) >> 16) & 0xFFu)
#define VYN_FIELD_LENGTH(d) ((uint32_t)(d)&0xFFFFu)

/* Database open modes of VDOp. */
#define VYN_OPEN_NORMAL 2u
#define VYN_OPEN_DEFINE 3u

/* Tag registration flags of VRfT. */
#define VYN_TAG_CONTAINER 0x10u /* the tag has a body up to its end tag */
#define VYN_TAG_STANDALONE 0x20u /* the tag stands alone (no body is read) */
/* clang-format on */

#ifdef __cplusplus
}
#endif

#endif /* VYN_ABI_H_ */

/* docxfilter: the public C interface of the .docx filter.
 *
 * Five conversion exports, called by the host word processor, and the host-side
 * services that a host on Linux needs to exchange memory blocks with the filter and
 * to answer its window messages. Usable from C and C++. */
#ifndef DOCXFILTER_H
#define DOCXFILTER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(DOCXFILTER_BUILDING)
#define QX_API __attribute__((visibility("default")))
#else
#define QX_API
#endif

/* One UTF-16 code unit. Never wchar_t, which is 32 bits on Linux. */
#ifdef __cplusplus
typedef char16_t QxChar;
#else
typedef uint_least16_t QxChar;
#endif

/* A global memory block shared by host and filter: an opaque 64-bit id, 0 = none. */
typedef uint64_t QxHandle;
/* The host window: an opaque 64-bit token, 0 = none. */
typedef uint64_t QxWindow;
/* A file handle: a POSIX file descriptor carried in 64 bits; -1 is the invalid handle. */
typedef int64_t QxFile;
#define QX_INVALID_FILE ((QxFile)-1)

/* Size of the settings record in bytes (fields unaligned, little-endian). */
#define QX_SETTINGS_SIZE 374
/* Size of the capability record filled by GetFilterInfo. */
#define QX_FILTER_INFO_SIZE 56

/* ---- The five exports ------------------------------------------------------ */

/* Imports a .docx package given as a global memory block (block != 0), else as an
 * open file read from its current position to its end (file != QX_INVALID_FILE),
 * else as a pointer to the package bytes (memory != NULL). *versionSlot: on entry
 * its low 16 bits are the requested host format version (used only when settings
 * is NULL); on return the handle of the resulting host document block (0 unless the
 * import succeeded). settings points to the host's settings record (at least
 * QX_SETTINGS_SIZE bytes), or NULL. reserved is stored and never read.
 * Returns 0 or an error code (1 bad argument, 2 inconsistent data, 3 out of memory,
 * 4 read error, 5 write error, 9 internal error, 10 unsupported version). */
QX_API uint16_t QX_Import(QxHandle block, QxFile file, const void* memory,
                          uint64_t* versionSlot, void* settings, uint64_t reserved);

/* Exports the host document in hostDocument (format version 1800) as a .docx
 * package: written to outFile after truncating it at its current position, or, when
 * outFile is QX_INVALID_FILE, returned in a new block stored at *outBlock (the caller
 * owns it). *outSize receives the package size when outSize is writable. */
QX_API uint16_t QX_Export(QxHandle hostDocument, QxFile outFile, QxHandle* outBlock,
                          void* settings, uint32_t* outSize);

/* Fills the capability record. The host sets the record's first u32 to the size of
 * its buffer; at most QX_FILTER_INFO_SIZE bytes are written. */
QX_API void GetFilterInfo(void* record);

/* Turns a NUL-terminated UTF-16 password into a new global memory block holding the
 * protection text; 0 on failure. */
QX_API QxHandle EncryptPassword(const QxChar* password);

/* Checks a password against a protection text: 1 when it matches, else 0. */
QX_API uint32_t VerifyPassword(const QxChar* password, const QxChar* protectionText);

/* ---- Host-side services: global memory blocks ------------------------------ */

/* Flags accepted for compatibility; every block is movable and zero-filled. */
#define QX_GMEM_MOVEABLE 0x0002u
#define QX_GMEM_ZEROINIT 0x0040u
#define QX_GMEM_SHARE 0x2000u
#define QX_GHND (QX_GMEM_MOVEABLE | QX_GMEM_ZEROINIT)

/* Allocates a zero-filled block of exactly size bytes (0 allowed: an empty block); 0 when
 * out of memory or size exceeds 2^40. Handles are never reused within a process. Every
 * function below is thread-safe and refuses, without touching memory, a handle that names
 * no live block (stale, foreign or forged). */
QX_API QxHandle HostGlobalAlloc(uint32_t flags, uint64_t size);
/* Locks a block and returns its data (a stable pointer while locked; for an empty
 * block a non-null pointer to no bytes); NULL for a bad handle. Locks count. */
QX_API void* HostGlobalLock(QxHandle block);
/* Undoes one lock; returns the lock count that remains (0 also for a bad handle). */
QX_API uint32_t HostGlobalUnlock(QxHandle block);
/* The size asked for at allocation; 0 for a bad handle. */
QX_API uint64_t HostGlobalSize(QxHandle block);
/* Frees a block, also a locked one; returns 0 on success, the handle itself when it
 * names no live block. */
QX_API QxHandle HostGlobalFree(QxHandle block);
/* Number of live blocks (for hosts and tests that check for leaks). */
QX_API uint64_t HostGlobalCount(void);

/* ---- Host-side services: the host window ----------------------------------- */

typedef struct QxRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} QxRect;

/* Callbacks through which the filter reaches the host window. Every message and
 * window call the filter makes goes through them; they run synchronously on the
 * calling thread. Any callback may be NULL. */
typedef struct QxHostWindowCallbacks {
  uint32_t structSize; /* sizeof(QxHostWindowCallbacks) */
  void* user;
  intptr_t (*sendMessage)(void* user, QxWindow window, uint32_t message, uint64_t wparam,
                          intptr_t lparam);
  int (*getWindowRect)(void* user, QxWindow window, QxRect* rect);
  int (*getClientRect)(void* user, QxWindow window, QxRect* rect);
  int (*setWindowPos)(void* user, QxWindow window, int32_t x, int32_t y, int32_t width,
                      int32_t height, uint32_t flags);
} QxHostWindowCallbacks;

/* Registers the process-wide callbacks (copied); NULL unregisters. Returns 1 on
 * success, 0 when the struct size is not understood. */
QX_API int HostRegisterWindowCallbacks(const QxHostWindowCallbacks* callbacks);

#ifdef __cplusplus
}
#endif

#endif /* DOCXFILTER_H */

// files_internal.h: the file and directory wrappers the other modules use.
#ifndef LX_FILES_INTERNAL_H
#define LX_FILES_INTERNAL_H

#include "lx_internal.h"
#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>

// Files.
#define time_elapsed lx_time_elapsed
#define safe_wait    lx_safe_wait
#define cmp_files    lx_cmp_files

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * File access (internal)
 *
 * Wrappers of the standard file and directory calls. Paths are device
 * paths, mapped into the device root (hw_device_path) where they meet the
 * host. Paths on the storage wait for it after a wake-up; reads and writes
 * that fail within 2 s of a wake-up are retried; an open that fails on a
 * read-only file system shows "@FS_need_check" and is tried once more.
 * lx_fopen for reading opens regular files only (a named pipe under a
 * book's name would block for ever): anything else fails with ENXIO, or
 * EISDIR for a folder.
 * ====================================================================== */

// 1 once 2000 ms have passed since the last wake-up (lxstate.last_wake).
int time_elapsed(void);
// 1 for paths on the storage: "/mnt/ext1", "/mnt/ext2" (first 9 characters)
// or "/tmp/photo" (first 10), letter case ignored.
int lx_storage_path(const char *path);
// Waits in 100 ms steps until the storage of a storage path is usable.
void safe_wait(const char *path);
// Creates every parent directory of path (and path itself if it ends in /).
void lx_buildpath(const char *path);
int lx_mkdir(const char *path, mode_t mode);
int lx_stat(const char *path, struct stat *st);
FILE *lx_fopen(const char *path, const char *mode);
size_t lx_fread(void *buf, size_t size, size_t count, FILE *f);
size_t lx_fwrite(const void *data, size_t size, size_t count, FILE *f);
int lx_fgetc(FILE *f);
char *lx_fgets(char *buf, int size, FILE *f);
int lx_fseek(FILE *f, long offset, int origin);
long lx_ftell(FILE *f);
int lx_fclose(FILE *f);
void lx_sync(void);
int lx_unlink(const char *path);
int lx_rmdir(const char *path);
int lx_truncate(const char *path, int length);
DIR *lx_opendir(const char *path);
struct dirent *lx_readdir(DIR *dir);
int lx_closedir(DIR *dir);
int lx_rename(const char *oldpath, const char *newpath);
// Replaces the file at the device path with len bytes of data, whole or not
// at all (ReplaceFile, once the storage is ready); a new file is 0644. 1 on
// success, 0 with errno set.
int lx_write_replacing(const char *path, const char *data, size_t len);
// Reads up to limit bytes (0: no limit) of a file to warm the storage.
void lx_preload(const char *path, int limit);
// Whether name ends in suffix (".zip"), letter case ignored, with at least
// one character before it: ".mp3" alone is no music file.
bool lx_has_suffix(const char *name, const char *suffix);
// Lists the names ending in ext (letter case ignored) in up to three
// directories, without the extension, sorted and without duplicates, as a
// null-terminated array that replaces (and frees) the one in *list.
char **lx_enum_files(char ***list, const char *dir1, const char *dir2, const char *dir3,
                     const char *ext);
// qsort comparison of two char * names, letter case ignored.
int cmp_files(const void *a, const void *b);
// Lets tests stand in for the host's fopen (null restores it).
typedef FILE *(*LxOpenProc)(const char *host_path, const char *mode);
void lx_files_set_open_proc(LxOpenProc proc);

void lx_files_reset(void);

#ifdef __cplusplus
}
#endif

#endif

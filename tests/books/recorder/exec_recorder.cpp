// exec_recorder.cpp: a stand-in reader program for the book opening tests.
// It writes its arguments, one per line, then "fds:" and the numbers of its
// open descriptors, then "root:" and the device root it was given, to the
// file named by EXEC_RECORD, and ends with status 0.
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    const char *record = getenv("EXEC_RECORD");
    if (!record)
        return 2;
    std::vector<int> fds;
    DIR *d = opendir("/proc/self/fd");
    if (!d)
        return 3;
    int own = dirfd(d);
    while (struct dirent *e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        int fd = atoi(e->d_name);
        if (fd != own)
            fds.push_back(fd);
    }
    closedir(d);
    std::sort(fds.begin(), fds.end());
    FILE *f = fopen(record, "w");
    if (!f)
        return 4;
    for (int i = 0; i < argc; i++)
        fprintf(f, "%s\n", argv[i]);
    fputs("fds:", f);
    for (int fd : fds)
        fprintf(f, " %d", fd);
    const char *root = getenv("LORVEX_DEVICE_ROOT");
    fprintf(f, "\nroot: %s\n", root ? root : "");
    return fclose(f) == 0 ? 0 : 5;
}

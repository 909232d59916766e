/* The floor for saving a workbook: write a given number of bytes to a file
 * in one go and sync it to disk, as Save's last step does.
 *
 *   write_fsync BYTES OUT
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: write_fsync BYTES OUT\n");
        return 2;
    }
    size_t size = strtoull(argv[1], NULL, 10);
    char *bytes = malloc(size);
    if (!bytes)
        return 1;
    memset(bytes, 0x5A, size);
    int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        perror(argv[2]);
        return 1;
    }
    for (size_t done = 0; done < size;) {
        ssize_t n = write(fd, bytes + done, size - done);
        if (n <= 0) {
            perror("write");
            return 1;
        }
        done += (size_t)n;
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
        perror("fsync");
        return 1;
    }
    free(bytes);
    return 0;
}

/* A small host of cgmfilter, in C. It asks fltInfo what a metafile loads as
   and prints the answer, then loads the metafile as a raster image with the
   reference kernels (libcgmkernel) and writes the rows the filter hands over
   into a PPM file.

     example_host FILE.cgm OUT.ppm [WIDTH HEIGHT]

   The picture is fitted into WIDTH x HEIGHT pixels (400 x 400 by default),
   keeping its aspect. Exit status 0 on success, 1 on failure. */
#include <stdio.h>
#include <stdlib.h>

#include <cgmfilter/cgmfilter.h>

/* Sizing modes of a request: fit into the given box keeping the picture's
   aspect; keep the size exactly. */
enum { SIZE_FIT = 2, SIZE_KEEP = 1 };

/* Where the rows go. */
typedef struct Picture {
    FILE* out;
    int32_t width;
    int32_t height;
    int32_t rowsWritten;
    unsigned char* rgb; /* one row, converted */
} Picture;

static const char* resultName(int32_t result)
{
    switch (result) {
        case FLT_SUCCESS:
            return "success";
        case FLT_ERR_NOMEM:
            return "out of memory";
        case FLT_ERR_READ:
            return "read error";
        case FLT_ERR_FORMAT:
            return "not a metafile the filter reads";
        case FLT_ERR_NOVECTOR:
            return "no vector";
        case FLT_ERR_OPEN:
            return "cannot open the file";
        default:
            return "failed";
    }
}

/* The filter's row callback: one 24-bit row, blue, green, red, top row first. */
static int32_t FLT_CALL takeRow(uintptr_t context, BitmapHandle* bitmap, void* row, int32_t flags,
                                int32_t rowNumber, int32_t rows, uintptr_t value)
{
    Picture* picture = (Picture*)context;
    const unsigned char* bgr = (const unsigned char*)row;
    int32_t x;
    (void)bitmap;
    (void)flags;
    (void)value;
    if (rows != 1 || rowNumber != picture->rowsWritten || rowNumber >= picture->height)
        return 0; /* not a row this picture has: stop the load */
    for (x = 0; x < picture->width; ++x) {
        picture->rgb[3 * x] = bgr[3 * x + 2];
        picture->rgb[3 * x + 1] = bgr[3 * x + 1];
        picture->rgb[3 * x + 2] = bgr[3 * x];
    }
    if (fwrite(picture->rgb, 3, (size_t)picture->width, picture->out) != (size_t)picture->width)
        return 0;
    ++picture->rowsWritten;
    return FLT_SUCCESS;
}

/* fltInfo on a file the host opened with the raster kernel. */
static int32_t askInfo(const char* path, int32_t width, int32_t height, FileInfo* info)
{
    InfoRequest request = {0};
    int32_t result;
    const int32_t file = rkOpen(path, RK_OPEN_READ, RK_PERMIT_READ);
    if (file < 0)
        return FLT_ERR_OPEN;
    request.file = file;
    request.info = info;
    request.width = width;
    request.height = height;
    request.sizingMode = SIZE_FIT;
    result = fltInfo(&request);
    rkClose(file); /* the host's file: fltInfo leaves it open */
    return result;
}

static int32_t loadRaster(const char* path, Picture* picture)
{
    BitmapHandle bitmap = {0};
    LoadRequest request = {0};
    request.fileName = path;
    request.bitmap = &bitmap;
    request.callback = takeRow;
    request.callbackContext = (uintptr_t)picture;
    request.width = picture->width;
    request.height = picture->height;
    request.sizingMode = SIZE_KEEP; /* the size fltInfo settled */
    return fltLoad(&request);
}

int main(int argc, char** argv)
{
    FileInfo info = {0};
    Picture picture = {0};
    int32_t result;
    int status = 1;
    if (argc != 3 && argc != 5) {
        fprintf(stderr, "usage: %s FILE.cgm OUT.ppm [WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }

    result = askInfo(argv[1], argc == 5 ? atoi(argv[3]) : 0, argc == 5 ? atoi(argv[4]) : 0, &info);
    if (result != FLT_SUCCESS) {
        fprintf(stderr, "%s: fltInfo: %s (%d)\n", argv[1], resultName(result), (int)result);
        return 1;
    }
    printf("%s: format %d, %d x %d pixels, %d bits per pixel, %d bytes, compression %s\n", argv[1],
           (int)info.format, (int)info.width, (int)info.height, (int)info.bitsPerPixel, (int)info.imageSize,
           info.compression);

    picture.width = info.width;
    picture.height = info.height;
    picture.rgb = malloc(3 * (size_t)info.width);
    picture.out = fopen(argv[2], "wb");
    if (picture.rgb == NULL || picture.out == NULL) {
        fprintf(stderr, "%s: cannot write it\n", argv[2]);
        goto done;
    }
    fprintf(picture.out, "P6\n%d %d\n255\n", (int)picture.width, (int)picture.height);
    result = loadRaster(argv[1], &picture);
    if (result != FLT_SUCCESS || picture.rowsWritten != picture.height) {
        fprintf(stderr, "%s: fltLoad: %s (%d) after %d of %d rows\n", argv[1], resultName(result),
                (int)result, (int)picture.rowsWritten, (int)picture.height);
        goto done;
    }
    printf("%s: %d rows written\n", argv[2], (int)picture.rowsWritten);
    status = 0;

done:
    if (picture.out != NULL && fclose(picture.out) != 0)
        status = 1;
    if (picture.out != NULL && status != 0)
        remove(argv[2]); /* no half-written picture */
    free(picture.rgb);
    return status;
}

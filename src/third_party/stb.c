/* stb's image reader and writer, compiled here where the system has no stb
   library for the target (Windows builds). */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

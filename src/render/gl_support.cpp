#include "render/gl_support.h"

#include <cstring>

#if defined(__linux__) && defined(__SANITIZE_ADDRESS__)
#define QUARRION_PIN_GL_DRIVERS 1
#elif defined(__linux__) && defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARRION_PIN_GL_DRIVERS 1
#endif
#endif
#ifdef QUARRION_PIN_GL_DRIVERS
#include <dlfcn.h>
#include <link.h>
#endif

namespace viewer {

// Under AddressSanitizer only: Mesa unloads its DRI driver when the display
// closes, before the leak check runs at exit, and whatever the driver still
// holds through its globals then looks leaked. Keeping the loaded drivers
// mapped leaves those blocks reachable, and a real leak names its library.
void pinGlDrivers()
{
#ifdef QUARRION_PIN_GL_DRIVERS
    dl_iterate_phdr(
        [](dl_phdr_info *info, std::size_t, void *) {
            const char *name = info->dlpi_name;
            if (name && std::strstr(name, "/dri/") && std::strstr(name, "_dri.so"))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace viewer

// The data archive "Daten.zip", built from data/ by the build, is assembled into the
// program as read-only data and registered as the block "Daten.zip".
#include <cstddef>
#include <cstdint>

#include "platform/core/data_archive.h"
#include "platform/core/stream.h"

__asm__(
    ".section .rodata.velmora_daten_zip,\"a\",@progbits\n"
    ".balign 16\n"
    ".globl velmora_daten_zip\n"
    ".hidden velmora_daten_zip\n"
    ".type velmora_daten_zip, @object\n"
    "velmora_daten_zip:\n"
    ".incbin \"" VELMORA_DATEN_ZIP
    "\"\n"
    "velmora_daten_zip_ende:\n"
    ".size velmora_daten_zip, velmora_daten_zip_ende - velmora_daten_zip\n"
    ".balign 8\n"
    ".globl velmora_daten_zip_groesse\n"
    ".hidden velmora_daten_zip_groesse\n"
    ".type velmora_daten_zip_groesse, @object\n"
    "velmora_daten_zip_groesse:\n"
    ".quad velmora_daten_zip_ende - velmora_daten_zip\n"
    ".size velmora_daten_zip_groesse, 8\n"
    ".previous\n");

extern "C" {
__attribute__((visibility("hidden"))) extern const uint8_t velmora_daten_zip[];
__attribute__((visibility("hidden"))) extern const uint64_t velmora_daten_zip_groesse;
}

void RegisterDataArchive() {
  RegisterIncbin("Daten.zip", velmora_daten_zip, size_t(velmora_daten_zip_groesse));
}

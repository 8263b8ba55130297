#pragma once

// Registers the program's data archive as the block "Daten.zip", so that its members
// are reached as "ZIP::Incbin::Daten.zip//" + member name. Defined by the velmora_data
// library, which embeds the archive into the program file.
void RegisterDataArchive();

// A build without the editor: the instance offers no gui, timer or descriptor extensions.
#include "clap/ClapInstance.h"

namespace kelto_clap {

const void* guiExtension(const char*) { return nullptr; }

void deleteGui(ClapGui*) {}

}  // namespace kelto_clap

// The core the CLAP shell holds, the parameter metadata it describes parameters with, and the host transport type.
#pragma once

#include "core/KeltoCore.h"
#include "dsp/Transport.h"
#include "params/ParamDisplay.h"
#include "params/ParamMetadata.h"

using ShellCore = KeltoCore;
using ShellTransportQuery = TransportQuery;

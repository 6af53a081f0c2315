// The core the CLAP shell holds and the parameter metadata it reads: the format-neutral ones where they exist, else the interim ones.
#pragma once

#if KELTO_CLAP_INTERIM_CORE
#include "clap/interim/InterimCore.h"
using ShellCore = InterimCore;
using ShellTransportQuery = HostTransportQuery;
#else
#include "core/KeltoCore.h"
using ShellCore = KeltoCore;
using ShellTransportQuery = TransportQuery;
#endif

#if __has_include("params/ParamMetadata.h")
#include "params/ParamMetadata.h"
#else
#include "clap/interim/InterimMetadata.h"
#endif

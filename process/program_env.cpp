#include "process/program_env.h"

namespace vora {

std::vector<std::string> ProgramArgs;
std::string ProgramDir;
std::string RunDir;
bool LocaleUtf8 = false;

}  // namespace vora

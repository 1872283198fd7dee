#include "app/app_state.h"

namespace vora {

AppState App;

}  // namespace vora

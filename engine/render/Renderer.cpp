#include "engine/render/Renderer.h"

namespace mk {

MediaServices& mediaServices() {
    static MediaServices services;
    return services;
}

}  // namespace mk

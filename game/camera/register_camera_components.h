#pragma once
// Makes the camera components known to content files.

namespace Velrun {

void RegisterCameraComponents();

}  // namespace Velrun

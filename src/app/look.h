#pragma once

namespace quorvel {

// The style and fonts the windows are laid out for: Fusion with an 11-pixel
// Liberation Sans (metrics of the narrow sans-serif faces the layout was
// measured in), and frames whose caption sits in their top border.
void applyLook();

} // namespace quorvel

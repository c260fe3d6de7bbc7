/* Symbol visibility of the media library: everything is hidden unless marked. */
#pragma once

#if defined(KADRIX_MEDIA_BUILD)
#define KX_MEDIA_API __attribute__((visibility("default")))
#else
#define KX_MEDIA_API
#endif

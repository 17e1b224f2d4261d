#ifndef FRAMEWORK_ZG_SUPPORT_EXPORT_H
#define FRAMEWORK_ZG_SUPPORT_EXPORT_H

// Marks a class or function that Kelvane exports to host programs and plug-ins.
// Everything else is built with hidden visibility and stays inside the library.
#define KELVANE_EXPORT __attribute__((visibility("default")))

#endif

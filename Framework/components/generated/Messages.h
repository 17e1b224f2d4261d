#ifndef FRAMEWORK_COMPONENTS_GENERATED_MESSAGES_H
#define FRAMEWORK_COMPONENTS_GENERATED_MESSAGES_H

// Message texts of the generated components, each exactly as the system
// prints it.

namespace zg {
namespace msg {
namespace generated {

// Debug views.

// Compositions and factories.

}  // namespace generated
}  // namespace msg
}  // namespace zg

#endif

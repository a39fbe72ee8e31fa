// Visibility of the host stand-in's own symbols.
#pragma once
#define OVRAHOST_API __attribute__((visibility("default")))

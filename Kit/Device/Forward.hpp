/*
 * Forward-declares the device layer's classes, structs, enums and the ObserverList template, so a
 * header can name them in references, pointers and declarations without including their
 * definitions.
 */
#pragma once

// Declares the types of Kit Device, for headers that only name them.

namespace kit {

class PermissionPrompter;
class Phone;
class PhoneControls;
class PrivacyStore;
class ScriptedPermissionPrompter;
class UserNotificationCenter;
enum class ApplicationState;
enum class ApplicationTransition;
enum class AuthorizationStatus : int;
enum class CameraPosition : int;
enum class DeviceOrientation : int;
enum class InterruptionReason : int;
enum class PrivacyService;
enum class SystemPressureLevel;
struct CameraAvailability;
struct CameraFormatProfile;
struct CameraProfile;
struct DeviceProfile;
struct DiskSpace;
struct MicrophoneProfile;
struct PhoneEvents;
struct RuntimeError;
struct ScreenProfile;
struct SystemPressureState;
template<typename Event>
class ObserverList;

}

#pragma once

// Declares the types of Kit Foundation, for headers that only name them.

namespace kit {

class Bundle;
class Clock;
class Console;
class DispatchQueue;
class FileManager;
class IndexPath;
class ManualClock;
class NotificationCenter;
class NotificationObserver;
class ObservationToken;
class RunLoop;
class Sandbox;
class SteadyClock;
class Timer;
class URL;
class URLComponents;
class UserDefaults;
class UUID;
class Volume;
struct Notification;
struct URLQueryItem;
template<typename T>
class Observable;

}

pragma Singleton
import QtWebEngine

// The one profile of every event description: nothing kept on disk, and pages of one profile
// can share a renderer process.
WebEngineProfile {
    offTheRecord: true
    httpCacheType: WebEngineProfile.MemoryHttpCache
    persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
}

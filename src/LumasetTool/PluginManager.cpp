#include "PluginManager.h"

#include "HostLog.h"

#include <quillon/TargetPath.h>

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace {
#if defined(Q_OS_WIN)
constexpr char kPluginSuffix[] = ".dll";
#elif defined(Q_OS_MACOS)
constexpr char kPluginSuffix[] = ".dylib";
#else
constexpr char kPluginSuffix[] = ".so";
#endif
} // namespace

PluginManager::PluginManager() = default;

// Releases only the map: the plug-in's objects and its library stay until the process ends.
PluginManager::~PluginManager() = default;

QString PluginManager::pluginFilePath()
{
    return QDir::cleanPath(quillui::GetTargetPath() + QLatin1String("LumasetToolPlugins/LumasetPlugin")
                           + QLatin1String(kPluginSuffix));
}

bool PluginManager::loadPlugin()
{
    const QString path = pluginFilePath();
    // Only the exact file counts: given a name that is missing, Qt's loader goes on to look for variants with
    // a "lib" prefix and further suffixes (libLumasetPlugin.so, LumasetPlugin.so.so) and loads what it finds.
    const QFileInfo file(path);
    if (!file.isFile()) {
        qCDebug(lcPlugin) << "no plug-in at" << QDir::toNativeSeparators(path);
        return false;
    }
    // The loader is discarded; its library stays loaded because its root object is never released.
    QPluginLoader loader(path);
    if (loader.fileName() != file.canonicalFilePath()) {
        qCDebug(lcPlugin) << "plug-in not loaded: the loader chose" << QDir::toNativeSeparators(loader.fileName())
                          << "for" << QDir::toNativeSeparators(path);
        return false;
    }
    QObject *root = loader.instance();
    if (!root) {
        qCDebug(lcPlugin) << "no plug-in at" << QDir::toNativeSeparators(path) << loader.errorString();
        return false;
    }
    auto *plugin = dynamic_cast<Interface *>(root);
    if (!plugin)
        qCDebug(lcPlugin) << "plug-in root object is not an Interface:" << root->metaObject()->className();
    m_pluginMap.insert(QLatin1String(PluginKey), plugin);
    return true;
}

LumasetPluginInterface *PluginManager::lumasetPlugin() const
{
    const auto it = m_pluginMap.constFind(QLatin1String(PluginKey));
    if (it == m_pluginMap.constEnd())
        return nullptr;
    return dynamic_cast<LumasetPluginInterface *>(it.value());
}

QWidget *PluginManager::getPluginWidget()
{
    if (!m_pluginMap.contains(QLatin1String(PluginKey)))
        return nullptr;
    LumasetPluginInterface *plugin = lumasetPlugin();
    if (!plugin) {
        qCDebug(lcPlugin) << "plug-in is not a LumasetPluginInterface";
        return nullptr;
    }
    plugin->setAlarmTipCallback(&PluginManager::alarmTipCallback, this);
    plugin->setShowInquiryCallback(&PluginManager::showInquiryCallback, this);
    return plugin->getWidget();
}

void PluginManager::fixUpgrade()
{
    if (LumasetPluginInterface *plugin = lumasetPlugin())
        plugin->fixUpgrade();
}

void PluginManager::setUpgradeTime()
{
    if (LumasetPluginInterface *plugin = lumasetPlugin())
        plugin->setUpgradeTime();
}

void PluginManager::emitAlarmTip(bool start)
{
    if (start)
        emit signalStartAlarmTip();
    else
        emit signalStopAlarmTip();
}

void PluginManager::alarmTipCallback(bool start, void *context)
{
    if (context)
        static_cast<PluginManager *>(context)->emitAlarmTip(start);
}

void PluginManager::showInquiryCallback(void *context)
{
    if (context)
        emit static_cast<PluginManager *>(context)->signalShowInquiryIfDialog();
}

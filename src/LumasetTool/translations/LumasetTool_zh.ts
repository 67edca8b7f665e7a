<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutMenuDialog</name>
    <message>
        <source>AboutMenuDialog</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>用户手册</translation>
    </message>
    <message>
        <source>Open Source Software Licenses</source>
        <translation>开源软件许可证</translation>
    </message>
    <message>
        <source>Check Update</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>v%1build</source>
        <translation>v%1build</translation>
    </message>
    <message>
        <source>No user manual found.</source>
        <translation>未找到用户手册。</translation>
    </message>
    <message>
        <source>Open User&apos;s Manual fail.</source>
        <translation>打开用户手册失败。</translation>
    </message>
    <message>
        <source>Open Open Source Software Licenses file directory failed.</source>
        <translation>打开开源软件许可证目录失败。</translation>
    </message>
</context>
<context>
    <name>LumasetTool</name>
    <message>
        <source>LumasetTool</source>
        <translation>Lumaset 工具</translation>
    </message>
    <message>
        <source>Corvane</source>
        <translation>Corvane</translation>
    </message>
    <message>
        <source>Repair Upgrade</source>
        <translation>修复升级</translation>
    </message>
    <message>
        <source>Set upgrade time</source>
        <translation>设置升级时间</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Exit the Lumaset software?</source>
        <translation>确定要退出 Lumaset 软件吗？</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>LumasetTool</source>
        <translation>Lumaset 工具</translation>
    </message>
    <message>
        <source>Currently the latest version.</source>
        <translation>当前已是最新版本。</translation>
    </message>
</context>
<context>
    <name>TipDialogWithButtom</name>
    <message>
        <source>TipDialogWithButtom</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>Upgrade</name>
    <message>
        <source>Downloading version %1...</source>
        <translation>正在下载版本 %1...</translation>
    </message>
    <message>
        <source>The update cannot be verified because no update key is set up. Nothing was installed. Ask your administrator to set up the update key.</source>
        <translation>未设置更新密钥，无法验证更新。未安装任何内容。请联系管理员设置更新密钥。</translation>
    </message>
    <message>
        <source>The update could not be downloaded because a part of this program is missing. Nothing was installed. Reinstall the program, then try again.</source>
        <translation>本程序缺少一个组件，无法下载更新。未安装任何内容。请重新安装本程序，然后再试。</translation>
    </message>
    <message>
        <source>%1 Nothing was installed. %2</source>
        <translation>%1未安装任何内容。%2</translation>
    </message>
    <message>
        <source>The update could not be downloaded.</source>
        <translation>无法下载更新。</translation>
    </message>
    <message>
        <source>The download was cancelled.</source>
        <translation>下载已取消。</translation>
    </message>
    <message>
        <source>The offered update is not the one its publisher released, so it was not downloaded.</source>
        <translation>提供的更新不是其发布者发布的版本，因此未下载。</translation>
    </message>
    <message>
        <source>The offered update is too large, so it was not downloaded.</source>
        <translation>提供的更新过大，因此未下载。</translation>
    </message>
    <message>
        <source>There is not enough free space for the update, so it was not downloaded.</source>
        <translation>可用空间不足以存放更新，因此未下载。</translation>
    </message>
    <message>
        <source>The update server sent far too slowly, so the download was ended.</source>
        <translation>更新服务器发送数据过慢，下载已结束。</translation>
    </message>
    <message>
        <source>The update server stopped sending, so the download was ended.</source>
        <translation>更新服务器停止发送数据，下载已结束。</translation>
    </message>
    <message>
        <source>The download took far longer than its size allows, so it was ended.</source>
        <translation>下载时间远超其大小所需，下载已结束。</translation>
    </message>
    <message>
        <source>The downloaded update is not the one its publisher released, so it was deleted.</source>
        <translation>下载的更新与发布者发布的不一致，已被删除。</translation>
    </message>
    <message>
        <source>The downloaded update is not newer than this program, so it was deleted.</source>
        <translation>下载的更新并不比本程序新，已被删除。</translation>
    </message>
    <message>
        <source>Version %1 was downloaded and verified, but it could not be started. It is at %2; start it from there to install the update.</source>
        <translation>版本 %1 已下载并通过校验，但无法启动。它位于 %2，请从那里启动它以安装更新。</translation>
    </message>
    <message>
        <source>Version %1 was downloaded and verified, and its installer has been started.</source>
        <translation>版本 %1 已下载并通过校验，其安装程序已启动。</translation>
    </message>
    <message>
        <source>Ask your administrator to check the update server.</source>
        <translation>请联系管理员检查更新服务器。</translation>
    </message>
    <message>
        <source>Check the network connection, then try again.</source>
        <translation>请检查网络连接，然后再试。</translation>
    </message>
    <message>
        <source>Try again later; if it fails again, ask your administrator.</source>
        <translation>请稍后再试；如果仍然失败，请联系管理员。</translation>
    </message>
    <message>
        <source>Free some disk space, then try again.</source>
        <translation>请释放一些磁盘空间，然后再试。</translation>
    </message>
    <message>
        <source>Start the download again to install the update.</source>
        <translation>如需安装更新，请重新开始下载。</translation>
    </message>
    <message>
        <source>This program is already up to date.</source>
        <translation>本程序已是最新版本。</translation>
    </message>
</context>
<context>
    <name>UpgradeTool</name>
    <message>
        <source>Upgrade</source>
        <translation>升级</translation>
    </message>
</context>
<context>
    <name>UpgradeToolClass</name>
    <message>
        <source>UpgradeTool</source>
        <translation>升级工具</translation>
    </message>
    <message>
        <source>New version found</source>
        <translation>发现新版本</translation>
    </message>
    <message>
        <source>V1.0.0</source>
        <translation>V1.0.0</translation>
    </message>
    <message>
        <source>No Prompt</source>
        <translation>不再提示</translation>
    </message>
</context>
<context>
    <name>quillui::BaseDialog</name>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>upgrade::DownloadWindow</name>
    <message>
        <source>Upgrade</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 / %2</translation>
    </message>
</context>
</TS>

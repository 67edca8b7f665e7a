<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AboutMenuDialog</name>
    <message>
        <source>AboutMenuDialog</source>
        <translation>AboutMenuDialog</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>User Manual</translation>
    </message>
    <message>
        <source>Open Source Software Licenses</source>
        <translation>Open Source Software Licenses</translation>
    </message>
    <message>
        <source>Check Update</source>
        <translation>Check Update</translation>
    </message>
    <message>
        <source>v%1build</source>
        <translation>v%1build</translation>
    </message>
    <message>
        <source>No user manual found.</source>
        <translation>No user manual found.</translation>
    </message>
    <message>
        <source>Open User&apos;s Manual fail.</source>
        <translation>Open User&apos;s Manual fail.</translation>
    </message>
    <message>
        <source>Open Open Source Software Licenses file directory failed.</source>
        <translation>Open Open Source Software Licenses file directory failed.</translation>
    </message>
</context>
<context>
    <name>LumasetTool</name>
    <message>
        <source>LumasetTool</source>
        <translation>LumasetTool</translation>
    </message>
    <message>
        <source>Corvane</source>
        <translation>Corvane</translation>
    </message>
    <message>
        <source>Repair Upgrade</source>
        <translation>Repair Upgrade</translation>
    </message>
    <message>
        <source>Set upgrade time</source>
        <translation>Set upgrade time</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Exit the Lumaset software?</source>
        <translation>Exit the Lumaset software?</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>LumasetTool</source>
        <translation>LumasetTool</translation>
    </message>
    <message>
        <source>Currently the latest version.</source>
        <translation>Currently the latest version.</translation>
    </message>
</context>
<context>
    <name>TipDialogWithButtom</name>
    <message>
        <source>TipDialogWithButtom</source>
        <translation>TipDialogWithButtom</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Upgrade</name>
    <message>
        <source>Downloading version %1...</source>
        <translation>Downloading version %1...</translation>
    </message>
    <message>
        <source>The update cannot be verified because no update key is set up. Nothing was installed. Ask your administrator to set up the update key.</source>
        <translation>The update cannot be verified because no update key is set up. Nothing was installed. Ask your administrator to set up the update key.</translation>
    </message>
    <message>
        <source>The update could not be downloaded because a part of this program is missing. Nothing was installed. Reinstall the program, then try again.</source>
        <translation>The update could not be downloaded because a part of this program is missing. Nothing was installed. Reinstall the program, then try again.</translation>
    </message>
    <message>
        <source>%1 Nothing was installed. %2</source>
        <translation>%1 Nothing was installed. %2</translation>
    </message>
    <message>
        <source>The update could not be downloaded.</source>
        <translation>The update could not be downloaded.</translation>
    </message>
    <message>
        <source>The download was cancelled.</source>
        <translation>The download was cancelled.</translation>
    </message>
    <message>
        <source>The offered update is not the one its publisher released, so it was not downloaded.</source>
        <translation>The offered update is not the one its publisher released, so it was not downloaded.</translation>
    </message>
    <message>
        <source>The offered update is too large, so it was not downloaded.</source>
        <translation>The offered update is too large, so it was not downloaded.</translation>
    </message>
    <message>
        <source>There is not enough free space for the update, so it was not downloaded.</source>
        <translation>There is not enough free space for the update, so it was not downloaded.</translation>
    </message>
    <message>
        <source>The update server sent far too slowly, so the download was ended.</source>
        <translation>The update server sent far too slowly, so the download was ended.</translation>
    </message>
    <message>
        <source>The update server stopped sending, so the download was ended.</source>
        <translation>The update server stopped sending, so the download was ended.</translation>
    </message>
    <message>
        <source>The download took far longer than its size allows, so it was ended.</source>
        <translation>The download took far longer than its size allows, so it was ended.</translation>
    </message>
    <message>
        <source>The downloaded update is not the one its publisher released, so it was deleted.</source>
        <translation>The downloaded update is not the one its publisher released, so it was deleted.</translation>
    </message>
    <message>
        <source>The downloaded update is not newer than this program, so it was deleted.</source>
        <translation>The downloaded update is not newer than this program, so it was deleted.</translation>
    </message>
    <message>
        <source>Version %1 was downloaded and verified, but it could not be started. It is at %2; start it from there to install the update.</source>
        <translation>Version %1 was downloaded and verified, but it could not be started. It is at %2; start it from there to install the update.</translation>
    </message>
    <message>
        <source>Version %1 was downloaded and verified, and its installer has been started.</source>
        <translation>Version %1 was downloaded and verified, and its installer has been started.</translation>
    </message>
    <message>
        <source>Ask your administrator to check the update server.</source>
        <translation>Ask your administrator to check the update server.</translation>
    </message>
    <message>
        <source>Check the network connection, then try again.</source>
        <translation>Check the network connection, then try again.</translation>
    </message>
    <message>
        <source>Try again later; if it fails again, ask your administrator.</source>
        <translation>Try again later; if it fails again, ask your administrator.</translation>
    </message>
    <message>
        <source>Free some disk space, then try again.</source>
        <translation>Free some disk space, then try again.</translation>
    </message>
    <message>
        <source>Start the download again to install the update.</source>
        <translation>Start the download again to install the update.</translation>
    </message>
    <message>
        <source>This program is already up to date.</source>
        <translation>This program is already up to date.</translation>
    </message>
</context>
<context>
    <name>UpgradeTool</name>
    <message>
        <source>Upgrade</source>
        <translation>Upgrade</translation>
    </message>
</context>
<context>
    <name>UpgradeToolClass</name>
    <message>
        <source>UpgradeTool</source>
        <translation>UpgradeTool</translation>
    </message>
    <message>
        <source>New version found</source>
        <translation>New version found</translation>
    </message>
    <message>
        <source>V1.0.0</source>
        <translation>V1.0.0</translation>
    </message>
    <message>
        <source>No Prompt</source>
        <translation>No Prompt</translation>
    </message>
</context>
<context>
    <name>quillui::BaseDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>upgrade::DownloadWindow</name>
    <message>
        <source>Upgrade</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 of %2</translation>
    </message>
</context>
</TS>

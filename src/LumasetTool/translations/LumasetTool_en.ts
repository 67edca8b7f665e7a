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
        <source>v3.1.2.50build</source>
        <translation>v3.1.2.50build</translation>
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
        <source>Upgrade</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Downloading version %1 ...</source>
        <translation>Downloading version %1 ...</translation>
    </message>
    <message>
        <source>The update cannot be checked because no update key is set up. Nothing was installed.</source>
        <translation>The update cannot be checked because no update key is set up. Nothing was installed.</translation>
    </message>
    <message>
        <source>The update could not be downloaded. Nothing was installed.</source>
        <translation>The update could not be downloaded. Nothing was installed.</translation>
    </message>
    <message>
        <source>The downloaded update is not the one its publisher released, so it was deleted. Nothing was installed.</source>
        <translation>The downloaded update is not the one its publisher released, so it was deleted. Nothing was installed.</translation>
    </message>
    <message>
        <source>The update was downloaded to %1 but could not be started.</source>
        <translation>The update was downloaded to %1 but could not be started.</translation>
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
</TS>

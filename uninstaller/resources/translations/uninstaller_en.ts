<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>TheClientIsRunningPrnptTrdtT</source>
        <translation>Corvane is running. Close it first, then run the uninstaller again.</translation>
    </message>
    <message>
        <source>DetermineTheUninstalfYANYiIa</source>
        <translation>Are you sure you want to uninstall Corvane and remove all of its files?</translation>
    </message>
    <message>
        <source>Confirm</source>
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
    <message>
        <source>Succeed</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Warn</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>ConfirmAAA</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ThisSoftwareIsNotCurmXqDCfI</source>
        <translation>Corvane is not installed on this computer, so there is nothing to uninstall. If its folder is still there, you can delete it yourself.</translation>
    </message>
    <message>
        <source>TheDescriptionIsUnreadableVbQmXe</source>
        <translation>The file AppConfig.xml beside the uninstaller cannot be read, so it does not know what to remove. Reinstall Corvane, then uninstall it again.</translation>
    </message>
    <message>
        <source>BeganToUnloadWkJrSaJaAq</source>
        <translation>Deleting files...</translation>
    </message>
    <message>
        <source>DeleteShortcutULXVgdVTs</source>
        <translation>Deleting shortcuts...</translation>
    </message>
    <message>
        <source>ClearTheRegistryeuyqTkYHjj</source>
        <translation>Unregistering...</translation>
    </message>
    <message>
        <source>Uninstalled</source>
        <translation>Uninstall complete</translation>
    </message>
</context>
<context>
    <name>appinstaller::InstallingPage</name>
    <message>
        <source>ConfirmUninstallOemAjtmnj</source>
        <translation>Do you want to stop the uninstallation?</translation>
    </message>
    <message>
        <source>ClosesWhenDoneRqTzMw</source>
        <translation>Closes when done...</translation>
    </message>
</context>
<context>
    <name>InstallingUI</name>
    <message>
        <source>UndoMerge</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>MainWindowUI</source>
        <translation>Corvane Uninstaller</translation>
    </message>
</context>
<context>
    <name>UnInstallCompletedUI</name>
    <message>
        <source>Uninstalled</source>
        <translation>Uninstalled</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>MainWindowUI</source>
        <translation>Corvane Uninstaller</translation>
    </message>
</context>
<context>
    <name>MainWindowUI</name>
    <message>
        <source>MainWindowUI</source>
        <translation>Corvane Uninstaller</translation>
    </message>
</context>
<context>
    <name>UpperWidgeUI</name>
    <message>
        <source>MainWindowUI</source>
        <translation>Corvane Uninstaller</translation>
    </message>
</context>
<context>
    <name>appinstaller::CustomTitleWidget</name>
    <message>
        <source>Corvane</source>
        <translation>Corvane Uninstaller</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>Orvix::CModalTipDialog</name>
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
    <message>
        <source>Success</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>appinstaller::UnInstallCompletedPage</name>
    <message>
        <source>NothingWasRemovedRvKtzQe</source>
        <translation>Nothing was removed</translation>
    </message>
    <message>
        <source>NoInstallFolderRecordedUzPqLm</source>
        <translation>No installation folder is recorded for this product, so the uninstaller left it, its shortcuts and its registration untouched. Reinstall the product to repair it, then uninstall it again.</translation>
    </message>
    <message>
        <source>FolderNotConfirmedJfWmYsHa</source>
        <translation>The folder &quot;%1&quot; could not be confirmed as this product's installation, so the uninstaller left it, its shortcuts and its registration untouched. Reinstall the product into it to repair it, or delete the folder yourself.</translation>
    </message>
    <message>
        <source>FolderNotFoundHqZsWcMe</source>
        <translation>The folder &quot;%1&quot; was not found (it may have been moved or deleted), so there were no program files to remove; the shortcuts and the registration were removed. If you moved the program, delete its folder yourself.</translation>
    </message>
    <message>
        <source>FolderProtectedTxBnVqLe</source>
        <translation>The folder &quot;%1&quot; is a system or personal folder, or lies in one, so the uninstaller left it, its shortcuts and its registration untouched. Delete the product's files there yourself.</translation>
    </message>
    <message>
        <source>FolderNoRightsKcWqPzFa</source>
        <translation>The uninstaller may not change the folder &quot;%1&quot; (it belongs to another user or is protected), so it left it, its shortcuts and its registration untouched. Run the uninstaller as that user or as an administrator.</translation>
    </message>
    <message>
        <source>FolderReadOnlyDvMsYtRg</source>
        <translation>The folder &quot;%1&quot; is on a read-only drive, so the uninstaller left it, its shortcuts and its registration untouched. Make the drive writable, then run the uninstaller again.</translation>
    </message>
    <message>
        <source>SomeFilesRemainXbqPdfReTc</source>
        <translation>Uninstalled, but some files remain</translation>
    </message>
    <message>
        <source>TheseFilesRemainQnWbEr</source>
        <translation>These could not be removed; close what uses them and try again, or delete them yourself:</translation>
    </message>
    <message>
        <source>RemovedAtRestartKdVnTqWs</source>
        <translation>Uninstalled; restart Windows to finish</translation>
    </message>
    <message>
        <source>TheseFilesGoAtRestartPmYcRx</source>
        <translation>These files are in use and will be removed when Windows restarts:</translation>
    </message>
</context>
</TS>

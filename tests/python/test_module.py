def test_module_attributes(V):
    assert V.__doc__ == "Velto Pellux API"
    assert V.ApiVersionStr == "1.3.0-rc1+78dad562"
    assert issubclass(V.VeltoConnectionError, Exception)
    assert V.VeltoConnectionError.__module__ == "Velto_PelluxApi"
    assert V.VeltoConnectionError.__doc__ is None


def test_constant_groups(V):
    assert V.KnownConnectionParameterInt.TcpSendBufferSize == "TcpSendBufferSize "
    assert V.KnownCategory.EthercatVID_Name == "EthercatVID"
    assert V.KnownCategory.EthercatPID_Name == "EthercatPID"
    assert V.KnownCategory.ServexError_Title == "ServexError_Title"
    assert list(vars(V.KnownConnectionParameterBool)) == ["TcpSetMultiValuesEnableMode3", "TcpNoDelay"]
    assert len(vars(V.KnownCategory)) == 21
    assert vars(V.KnownConnectionParameterString) == {"TcpHostName": "TcpHostName"}


def test_reimport_returns_the_cached_module(run_python):
    result = run_python("""
        import Velto_PelluxApi as first
        del sys.modules["Velto_PelluxApi"]
        import Velto_PelluxApi as second
        assert first is second
        assert first.VeltoConnectionError is second.VeltoConnectionError
        print("ok")
    """)
    assert result.stdout.strip() == "ok", result.stderr
